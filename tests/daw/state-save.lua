-- Run by ardour7-lua (tests/daw/state-round-trip.sh): a new session with the
-- VST3 on a stereo track and a few parameters set by name, saved and closed.
-- Arguments: a session folder that does not exist yet, then NAME=VALUE pairs
-- (normalised values). The last line is "HALCYRA-DAW-RESULT: PASS" only
-- when every check held.

local session_dir = arg[1]
assert (session_dir and #arg >= 2, "usage: state-save.lua SESSION-DIR NAME=VALUE...")

local failures = 0
local function check (ok, what)
	print ((ok and "ok   " or "FAIL ") .. what)
	if not ok then failures = failures + 1 end
	return ok
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
assert (create_session (session_dir, "halcyra", 48000), "cannot create a session in " .. session_dir)

local info = nil
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.name == "Halcyra" and p.type == ARDOUR.PluginType.VST3 then info = p end
end
assert (check (info ~= nil, "Ardour lists Halcyra as VST3"), "plug-in not found")

local track = Session:new_audio_track (2, 2, nil, 1, "Halcyra", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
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
close_session ()
print ("HALCYRA-DAW-RESULT: " .. (failures == 0 and "PASS" or ("FAIL (" .. failures .. " checks)")))
quit ()
