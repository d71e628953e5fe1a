-- Run by ardour7-lua (tests/daw/state-round-trip.sh): a new session with the
-- VST3 on a stereo track and a few parameters set by name, saved and closed.
-- Arguments: a session folder that does not exist yet, then NAME=VALUE pairs
-- (normalised values). The verdict is "PASS" only when every check held
-- (see session-setup.lua).

local session_dir = arg[1]
assert (session_dir and #arg >= 2, "usage: state-save.lua SESSION-DIR NAME=VALUE...")

local here = debug.getinfo (1, "S").source:match ("^@(.*/)") or "./"
local daw = dofile (here .. "session-setup.lua")
local check = daw.check

daw.new_session (session_dir, nil)
local info = daw.find_plugin (ARDOUR.PluginType.VST3, "VST3")

-- No input: the session is only saved, never played.
local track = daw.stereo_track ("Halcyra", {})
local proc = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, ARDOUR.PluginType.VST3, "")
assert (check (not proc:isnil (), "plug-in instantiated"), "cannot instantiate")
check (track:add_processor_by_index (proc, 0, nil, true) == 0, "plug-in added to the stereo track")

local plugin = proc:to_insert ():plugin (0)
local index_of = {}
for i = 0, plugin:parameter_count () - 1 do
	index_of[plugin:parameter_label (i)] = i
end

for n = 2, #arg do
	local name, text = arg[n]:match ("^(.-)=(.*)$")
	local value = tonumber (text)
	assert (name and value, "not NAME=VALUE: " .. arg[n])
	local index = index_of[name]
	if check (index ~= nil, "parameter \"" .. name .. "\" exists") then
		check (ARDOUR.LuaAPI.set_processor_param (proc, index, value), "set \"" .. name .. "\" (" .. index .. ") to " .. text)
		local now, ok = ARDOUR.LuaAPI.get_processor_param (proc, index, false)
		check (ok and math.abs (now - value) < 1e-6, string.format ("\"%s\" reads back %.9f", name, now))
	end
end

check (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
daw.finish ()
