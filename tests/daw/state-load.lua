-- Run by ardour7-lua (tests/daw/state-round-trip.sh): opens the session that
-- state-save.lua wrote, finds Halcyra on its track, compares the named
-- parameters with the values given, then saves the session again under the
-- snapshot name "reloaded" so that the plug-in's state as it stands after the
-- load can be read back from the file. Arguments: the session folder, then
-- NAME=VALUE pairs (normalised values). The verdict is "PASS" only when
-- every check held (see session-setup.lua).

local session_dir = arg[1]
assert (session_dir and #arg >= 2, "usage: state-load.lua SESSION-DIR NAME=VALUE...")
local tolerance = 1e-6

local here = debug.getinfo (1, "S").source:match ("^@(.*/)") or "./"
local daw = dofile (here .. "session-setup.lua")
local check = daw.check

daw.load_session (session_dir)

local track = Session:route_by_name ("Halcyra")
assert (check (not track:isnil (), "the session has the track \"Halcyra\""), "track missing")
local proc = track:nth_plugin (0)
assert (check (not proc:isnil (), "the track has a plug-in"), "plug-in missing")
local plugin = proc:to_insert ():plugin (0)
assert (check (plugin:name () == "Halcyra", "the plug-in is " .. plugin:name ()), "wrong plug-in")
check (plugin:get_info ().type == ARDOUR.PluginType.VST3, "the plug-in is loaded as VST3")

local index_of = {}
for i = 0, plugin:parameter_count () - 1 do
	index_of[plugin:parameter_label (i)] = i
end

for n = 2, #arg do
	local name, text = arg[n]:match ("^(.-)=(.*)$")
	local expected = tonumber (text)
	assert (name and expected, "not NAME=VALUE: " .. arg[n])
	local index = index_of[name]
	if check (index ~= nil, "parameter \"" .. name .. "\" exists") then
		local now, ok = ARDOUR.LuaAPI.get_processor_param (proc, index, false)
		check (ok and math.abs (now - expected) < tolerance,
			string.format ("\"%s\" is %.9f after loading, saved %s (tolerance %g)", name, now, text, tolerance))
	end
end

check (Session:save_state ("reloaded", false, false, false, false, false) == 0, "session saved again as \"reloaded\"")
daw.finish ()
