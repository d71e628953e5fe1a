# Each source folder is one layer with one library target, linked only to the
# layers it stands on:
#
#   engine  <-  core  <-  kit  <-  editor  <-  plugin
#   core/maker  <-  notifications  <-  core    (editor also on notifications)
#
# A layer's sources find our headers only through a folder of links made
# here, holding links to the layer's own folder and to every folder its
# links reach. An include against the arrows names a file that is not there,
# and the build stops. A link against the arrows stops the configuration:
# each layer may reach only the folders on its line below. The plug-in's
# own sources (plugin/) stand on all of them and see the whole tree.
#
# The layers above the engine use JUCE. Its module code is compiled once, in
# the plug-in's shared code (plugin/CMakeLists.txt); those layers are OBJECT
# libraries compiled with the shared code's include paths, definitions and
# options, and their objects go into it.
set(HALCYRA_LAYER_ARROWS
    "engine: engine"
    "core/maker: core/maker"
    "notifications: notifications core/maker"
    "core: core notifications core/maker engine"
    "kit: kit core notifications core/maker engine"
    "editor: editor kit core notifications core/maker engine")

set(HALCYRA_LAYER_VIEWS "${CMAKE_BINARY_DIR}/layers")

# Marks `target` as the layer of `folder`.
function(halcyra_layer target folder)
    set_property(TARGET ${target} PROPERTY HALCYRA_LAYER_FOLDER ${folder})
    set_property(GLOBAL APPEND PROPERTY HALCYRA_LAYERS ${target})
    string(REPLACE "/" "_" view "${folder}")
    target_include_directories(${target} BEFORE PRIVATE "${HALCYRA_LAYER_VIEWS}/${view}")
    halcyra_warnings(${target})
endfunction()

# The folder of links a layer's sources include through.
function(halcyra_layer_view_dir target out)
    get_target_property(folder ${target} HALCYRA_LAYER_FOLDER)
    string(REPLACE "/" "_" view "${folder}")
    set(${out} "${HALCYRA_LAYER_VIEWS}/${view}" PARENT_SCOPE)
endfunction()

# The folders of `target` and of every layer its links reach.
function(halcyra_layer_reach target out)
    set(reach)
    set(pending ${target})
    set(done)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST done)
            continue()
        endif()
        list(APPEND done ${current})
        get_target_property(folder ${current} HALCYRA_LAYER_FOLDER)
        list(APPEND reach ${folder})
        foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(links ${current} ${property})
            foreach(link IN LISTS links)
                if(TARGET ${link})
                    get_target_property(linked_folder ${link} HALCYRA_LAYER_FOLDER)
                    if(linked_folder)
                        list(APPEND pending ${link})
                    endif()
                endif()
            endforeach()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES reach)
    set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Writes every layer's folder of links; called once all layers are linked.
function(halcyra_write_layer_views)
    get_property(layers GLOBAL PROPERTY HALCYRA_LAYERS)
    foreach(layer IN LISTS layers)
        halcyra_layer_reach(${layer} reach)
        halcyra_layer_view_dir(${layer} dir)
        get_target_property(folder ${layer} HALCYRA_LAYER_FOLDER)

        set(allowed)
        foreach(line IN LISTS HALCYRA_LAYER_ARROWS)
            if(line MATCHES "^${folder}: (.*)$")
                string(REPLACE " " ";" allowed "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        if(NOT allowed)
            message(FATAL_ERROR "${layer}: the folder ${folder} has no line in HALCYRA_LAYER_ARROWS")
        endif()
        foreach(reached IN LISTS reach)
            if(NOT reached IN_LIST allowed)
                message(FATAL_ERROR "${layer} is linked against the arrows: it reaches ${reached} (allowed: ${allowed})")
            endif()
        endforeach()

        set_property(TARGET ${layer} PROPERTY HALCYRA_LAYER_REACH ${reach})
        file(MAKE_DIRECTORY "${dir}")

        # A folder inside another reached folder (core/maker in core) comes
        # with its parent's link; alone it gets a link under a plain folder.
        set(links)
        foreach(folder IN LISTS reach)
            set(covered FALSE)
            foreach(other IN LISTS reach)
                if(NOT other STREQUAL folder AND folder MATCHES "^${other}/")
                    set(covered TRUE)
                endif()
            endforeach()
            if(NOT covered)
                list(APPEND links ${folder})
            endif()
        endforeach()

        # Links left from an earlier configuration that no longer apply. Only
        # links and the plain folders made for nested links are removed, so
        # a link is never followed into the source tree.
        file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
        foreach(entry IN LISTS entries)
            if(IS_SYMLINK "${dir}/${entry}" AND NOT entry IN_LIST links)
                file(REMOVE "${dir}/${entry}")
            endif()
        endforeach()

        foreach(folder IN LISTS links)
            set(link "${dir}/${folder}")
            get_filename_component(parent "${link}" DIRECTORY)
            if(IS_SYMLINK "${parent}")
                file(REMOVE "${parent}")
            endif()
            file(MAKE_DIRECTORY "${parent}")
            set(target_dir "${PROJECT_SOURCE_DIR}/${folder}")
            if(IS_DIRECTORY "${link}" AND NOT IS_SYMLINK "${link}")
                # A plain folder from a nested link; its links are gone above.
                file(REMOVE_RECURSE "${link}")
            endif()
            if(IS_SYMLINK "${link}")
                file(READ_SYMLINK "${link}" current)
                if(current STREQUAL target_dir)
                    continue()
                endif()
                file(REMOVE "${link}")
            endif()
            file(CREATE_LINK "${target_dir}" "${link}" SYMBOLIC)
        endforeach()
    endforeach()
endfunction()

# Gives a JUCE layer the settings of `shared_code`, the target that compiles
# the JUCE modules named after it: their include paths and the shared code's
# generated folder, its definitions and options. Not its own include paths:
# they hold the whole source tree.
function(halcyra_compile_like_shared_code layer shared_code)
    target_include_directories(${layer} PRIVATE $<TARGET_PROPERTY:${shared_code},JUCE_GENERATED_SOURCES_DIRECTORY>)
    foreach(module IN LISTS ARGN)
        target_include_directories(${layer} PRIVATE $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_definitions(${layer} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_DEFINITIONS>)
    target_compile_options(${layer} PRIVATE $<TARGET_PROPERTY:${shared_code},COMPILE_OPTIONS>)
    foreach(property IN ITEMS POSITION_INDEPENDENT_CODE VISIBILITY_INLINES_HIDDEN C_VISIBILITY_PRESET CXX_VISIBILITY_PRESET)
        get_target_property(value ${shared_code} ${property})
        if(NOT value STREQUAL "value-NOTFOUND")
            set_property(TARGET ${layer} PROPERTY ${property} ${value})
        endif()
    endforeach()
endfunction()
