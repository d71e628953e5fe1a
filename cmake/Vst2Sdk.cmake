# JUCE's VST2 code includes pluginterfaces/vst2.x/{aeffect,aeffectx,vstfxstore}.h.
# We build it on the clean-room headers of Debian's fst-dev through a small
# generated include folder. Two fst layouts are shorter than what JUCE writes
# into them (the speaker arrangement ends in a flexible array where JUCE
# assumes eight speakers; the pin properties lack their 48 reserved bytes),
# which corrupts a JUCE VST2 host's heap and stack. The generated copy fixes
# both, and configuration stops if fst's header no longer has the shape we patch.

find_path(HALCYRA_FST_DIR fst.h PATHS /usr/include/pluginterfaces/fst NO_DEFAULT_PATH)
if(NOT HALCYRA_FST_DIR)
    message(FATAL_ERROR "fst.h not found: install Debian's fst-dev")
endif()

file(READ "${HALCYRA_FST_DIR}/fst.h" halcyra_fst_text)

set(halcyra_fst_speakers "  t_fstSpeakerProperties speakers[];\n} t_fstSpeakerArrangement;")
set(halcyra_fst_pins "  char shortLabel[8];\n} FST_UNKNOWN(t_fstPinProperties);")

foreach(expected IN ITEMS halcyra_fst_speakers halcyra_fst_pins)
    string(FIND "${halcyra_fst_text}" "${${expected}}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "fst.h changed shape (${expected} not found); review cmake/Vst2Sdk.cmake")
    endif()
endforeach()

string(REPLACE "${halcyra_fst_speakers}"
    "  t_fstSpeakerProperties speakers[8];\n} t_fstSpeakerArrangement;"
    halcyra_fst_text "${halcyra_fst_text}")
string(REPLACE "${halcyra_fst_pins}"
    "  char shortLabel[8];\n  char future[48];\n} FST_UNKNOWN(t_fstPinProperties);"
    halcyra_fst_text "${halcyra_fst_text}")
# fst marks undocumented fields with #warning lines; they say nothing about our code.
string(REGEX REPLACE "\n# *warning [^\n]*" "\n" halcyra_fst_text "${halcyra_fst_text}")

set(HALCYRA_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2sdk")
set(halcyra_vst2_dir "${HALCYRA_VST2_SDK_DIR}/pluginterfaces/vst2.x")
file(MAKE_DIRECTORY "${halcyra_vst2_dir}")

string(APPEND halcyra_fst_text [=[

#ifdef __cplusplus
static_assert (sizeof (t_fstSpeakerProperties) == 112, "fst speaker properties layout");
static_assert (sizeof (t_fstSpeakerArrangement) == 8 + 8 * 112, "fst speaker arrangement layout");
static_assert (sizeof (t_fstPinProperties) == 128, "fst pin properties layout");
#endif
]=])

file(CONFIGURE OUTPUT "${halcyra_vst2_dir}/fst.h" CONTENT "${halcyra_fst_text}" @ONLY)

foreach(name IN ITEMS aeffect aeffectx)
    file(CONFIGURE OUTPUT "${halcyra_vst2_dir}/${name}.h" CONTENT
"#pragma once
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif
#define FST2VST 1
#include \"fst.h\"
")
endforeach()

configure_file("${CMAKE_CURRENT_LIST_DIR}/vst2/vstfxstore.h" "${halcyra_vst2_dir}/vstfxstore.h" COPYONLY)

juce_set_vst2_sdk_path("${HALCYRA_VST2_SDK_DIR}")
