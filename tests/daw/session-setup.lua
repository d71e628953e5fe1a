-- Shared by the ardour7-lua scripts in this folder: the check counter, a
-- session on the dummy backend, the plug-in lookup and stereo tracks whose
-- inputs are wired exactly as asked.
--
-- Ardour connects a new track's inputs to the physical inputs on a thread
-- of its own, some time after the track exists, so a script that rewires
-- the ports can have that connection added afterwards: the track then sums
-- two inputs. Input auto-connect is switched off for the whole session, no
-- track asks for it, and every track's inputs are checked against the exact
-- list wanted before a script relies on them.
--
--   local here = debug.getinfo (1, "S").source:match ("^@(.*/)") or "./"
--   local daw = dofile (here .. "session-setup.lua")

local daw = {}

daw.failures = 0

function daw.check (ok, what)
	print ((ok and "ok   " or "FAIL ") .. what)
	if not ok then daw.failures = daw.failures + 1 end
	return ok
end

-- Closes the session and gives the verdict: "PASS" only when every check
-- held. Ardour's own threads write to the same output at any time, even in
-- the middle of a line, so the shell scripts read the verdict from the file
-- named by HALCYRA_DAW_RESULT_FILE; the log gets it too.
function daw.finish ()
	close_session ()
	local verdict = daw.failures == 0 and "PASS" or ("FAIL (" .. daw.failures .. " checks)")
	local path = os.getenv ("HALCYRA_DAW_RESULT_FILE")
	if path and path ~= "" then
		local file = assert (io.open (path, "w"), "cannot write " .. path)
		file:write (verdict .. "\n")
		file:close ()
	end
	print ("HALCYRA-DAW-RESULT: " .. verdict)
	quit ()
end

local function manual_input_connect ()
	ARDOUR.config ():set_input_auto_connect (ARDOUR.AutoConnectOption.ManualConnect)
	assert (ARDOUR.config ():get_input_auto_connect () == ARDOUR.AutoConnectOption.ManualConnect,
		"input auto-connect is still on")
end

-- The dummy backend, optionally on its sine generator.
local function dummy_backend (device)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend, "no dummy backend")
	if device then
		assert (backend:set_device_name (device) == 0, "the dummy backend has no device " .. device)
	end
end

-- A new session in a folder that does not exist yet.
function daw.new_session (session_dir, device)
	dummy_backend (device)
	manual_input_connect ()
	assert (create_session (session_dir, "halcyra", 48000), "cannot create a session in " .. session_dir)
	-- Creating a session may set the option from its own profile.
	manual_input_connect ()
end

function daw.load_session (session_dir)
	dummy_backend (nil)
	manual_input_connect ()
	assert (load_session (session_dir, "halcyra"), "cannot load the session in " .. session_dir)
end

-- Ardour's entry for Halcyra in the given plug-in type, found through its
-- scanner's cache.
function daw.find_plugin (plugin_type, type_name)
	local info = nil
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.name == "Halcyra" and p.type == plugin_type then info = p end
	end
	assert (daw.check (info ~= nil, "Ardour lists Halcyra as " .. type_name), "plug-in not found")
	return info
end

-- Every port a track input could be connected to behind the script's back.
local function physical_outputs ()
	local _, r = Session:engine ():get_backend_ports ("", ARDOUR.DataType ("audio"),
		ARDOUR.PortFlags.IsOutput | ARDOUR.PortFlags.IsPhysical, C.StringVector ())
	local names = {}
	for name in r[4]:iter () do names[#names + 1] = name end
	return names
end

-- The physical outputs a track's input i (0-based) is connected to.
local function connections (track, i)
	local port = track:input ():audio (i)
	local found = {}
	for _, name in ipairs (physical_outputs ()) do
		if port:connected_to (name) then found[#found + 1] = name end
	end
	return table.concat (found, ", ")
end

-- Checks that input i of the track is connected to sources[i + 1] and to
-- nothing else ("" for no connection).
function daw.check_inputs (track, sources)
	local all = true
	for i = 0, #sources - 1 do
		local now = connections (track, i)
		all = daw.check (now == sources[i + 1],
			string.format ("%s input %d connected to [%s] (expected [%s])", track:name (), i + 1, now, sources[i + 1])) and all
	end
	return all
end

-- A stereo track with monitoring on its input; input i (0-based) is
-- connected to sources[i + 1] alone, or to nothing when sources is empty.
-- The wiring is checked before the track is handed back.
function daw.stereo_track (name, sources)
	local track = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, false):front ()
	local wanted = {}
	for i = 0, 1 do
		local port = track:input ():audio (i)
		port:disconnect_all ()
		local source = sources[i + 1] or ""
		if source ~= "" then
			assert (port:connect (source) == 0, "cannot connect " .. port:name () .. " to " .. source)
		end
		wanted[#wanted + 1] = source
	end
	track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	assert (daw.check_inputs (track, wanted), "track " .. name .. " is not wired as asked")
	return track
end

return daw
