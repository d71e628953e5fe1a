-- Run by ardour7-lua (tests/daw/ardour-test.sh): puts the plug-in on a
-- stereo track next to a plain reference track, feeds both the dummy
-- backend's sine, and compares their levels with every module switched off
-- (the plug-in then passes its input). Arguments: a session folder
-- that does not exist yet, and the plug-in type ("VST3" or "LXVST").
-- The verdict is "PASS" only when every check held (see session-setup.lua).

local session_dir = arg[1]
local type_name = arg[2]
local plugin_type = ARDOUR.PluginType[type_name]
assert (session_dir and plugin_type, "usage: play-through.lua SESSION-DIR VST3|LXVST")

local expected_names = {
	"Contour Low", "Contour High", "Contour Bypass",
	"Vibe Depth", "Vibe Rate", "Vibe Spread", "Vibe Bypass",
	"Slapback Level", "Slapback Delay", "Slapback Spread", "Slapback Bypass",
	"Ambience Level", "Ambience Size", "Ambience Damping", "Ambience Bypass",
	"Ensemble Amount", "Ensemble Depth", "Ensemble Spread", "Ensemble Bypass",
	"Stereo SideLevel", "Stere Mono Bass", "Stereo Bypass",
	"Master Mix", "Master Gain", "Master Bypass",
}

-- Parameter index and normalised value: every module off, mix fully wet,
-- gain 0.0 dB, master bypass off.
local pass_through = {
	{ 2, 0 }, { 6, 0 }, { 10, 0 }, { 14, 0 }, { 18, 0 }, { 21, 0 },
	{ 22, 1 }, { 23, 0.71 }, { 24, 0 },
}

local here = debug.getinfo (1, "S").source:match ("^@(.*/)") or "./"
local daw = dofile (here .. "session-setup.lua")
local check = daw.check

daw.new_session (session_dir, "Sine Wave")
local info = daw.find_plugin (plugin_type, type_name)
check (info.creator == "Brindlemax", "creator is Brindlemax (" .. info.creator .. ")")

-- Both tracks hear the same two inputs of the dummy backend, one each.
local sources = { "system:capture_1", "system:capture_2" }
local reference = daw.stereo_track ("Reference", sources)
local track = daw.stereo_track ("Halcyra", sources)

local proc = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, plugin_type, "")
assert (check (not proc:isnil (), "plug-in instantiated"), "cannot instantiate")

for _, setting in ipairs (pass_through) do
	local index, value = setting[1], setting[2]
	check (ARDOUR.LuaAPI.set_processor_param (proc, index, value), "set parameter " .. index .. " to " .. value)
	local now, ok = ARDOUR.LuaAPI.get_processor_param (proc, index, false)
	check (ok and math.abs (now - value) < 1e-6, "parameter " .. index .. " reads back " .. tostring (now))
end

check (track:add_processor_by_index (proc, 0, nil, true) == 0, "plug-in added to the stereo track")
check (proc:active (), "plug-in is active")

local plugin = proc:to_insert ():plugin (0)
check (plugin:name () == "Halcyra", "plug-in name " .. plugin:name ())
check (plugin:maker () == "Brindlemax", "plug-in maker " .. plugin:maker ())

-- JUCE's VST3 wrapper adds the format's host bypass after the plug-in's 25.
local count = plugin:parameter_count ()
check (count == #expected_names or (type_name == "VST3" and count == #expected_names + 1), "parameter count " .. count)
for i = 1, #expected_names do
	local label = i - 1 < count and plugin:parameter_label (i - 1) or "(none)"
	check (label == expected_names[i], "parameter " .. (i - 1) .. " is " .. label)
end

-- Let the engine run the sine through both tracks and watch the peak
-- meters until they agree for half a second. The plug-in takes its new
-- settings with a glide and the meters fall back slowly, and a loaded
-- machine runs the dummy engine late, hence the wait instead of one reading.
local function levels ()
	local l = {}
	for channel = 0, 1 do
		l[#l + 1] = {
			reference:peak_meter ():meter_level (channel, ARDOUR.MeterType.MeterPeak),
			track:peak_meter ():meter_level (channel, ARDOUR.MeterType.MeterPeak),
		}
	end
	return l
end

local function agree (l)
	for _, pair in ipairs (l) do
		if pair[1] <= -40 or math.abs (pair[2] - pair[1]) >= 0.1 then return false end
	end
	return true
end

local steady, last = 0, levels ()
for _ = 1, 100 do
	ARDOUR.LuaAPI.usleep (100000)
	last = levels ()
	steady = agree (last) and steady + 1 or 0
	if steady >= 5 then break end
end

for channel, pair in ipairs (last) do
	print (string.format ("level channel %d: reference %.3f dBFS, through Halcyra %.3f dBFS", channel, pair[1], pair[2]))
	check (pair[1] > -40, "the sine reaches the reference track")
	check (math.abs (pair[2] - pair[1]) < 0.1, "Halcyra passes the sine at its level")
end
check (steady >= 5, "the levels agree for 0.5 s")

-- A connection made while the levels were read would have changed them.
daw.check_inputs (reference, sources)
daw.check_inputs (track, sources)

daw.finish ()
