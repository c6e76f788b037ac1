// The call engine's page: drives the video-call SDK (the global AgoraRTC, injected before this file)
// for the program, which speaks to it through the web channel object "engine": commands arrive as
// engine.command(name, args), events leave as engine.event(name, args). Only this subset of the SDK
// is used: client join/leave/publish/unpublish/subscribe/unsubscribe/renewToken and its events, the
// microphone, camera and screen tracks, and the device lists.
"use strict";

(function () {
    let bridge = null;
    let client = null;
    let appId = "";
    let joinedUid = 0;
    let mic = null;
    let camera = null;
    let screen = null;
    let micMuted = false;
    let cameraMuted = false;
    let playbackDevice = "";
    let volumeTimer = null;
    let smoothing = 1;
    const recentLevels = new Map(); // uid → the last readings, newest last
    let lastLevels = "";
    const published = new Set(); // "mic", "camera", "screen"

    function emit(name, args) {
        if (bridge)
            bridge.event(name, args || {});
    }

    function fail(where, error) {
        const code = error && typeof error.code === "number" ? error.code : -1;
        const message = String(error && (error.message || error.code) || error);
        emit("error", { where: where, code: code, message: message });
    }

    const placed = new Map(); // tile key → where the window shows it (the last layout)

    function place(element) {
        const rect = placed.get(element.dataset.key);
        if (!rect) {
            element.style.display = "none";
            return;
        }
        const clip = Array.isArray(rect.clip) ? rect.clip : [0, 0, 0, 0];
        element.style.display = "block";
        element.style.left = rect.x + "px";
        element.style.top = rect.y + "px";
        element.style.width = rect.width + "px";
        element.style.height = rect.height + "px";
        element.style.zIndex = String(Math.round(Number(rect.z) || 0));
        element.style.borderRadius = (Number(rect.radius) || 0) + "px";
        element.style.clipPath = clip.some((c) => c > 0) ? "inset(" + clip.map((c) => c + "px").join(" ") + ")" : "";
        element.classList.toggle("fit", !!rect.fit);
    }

    function tile(uid) {
        const id = "tile-" + uid;
        let element = document.getElementById(id);
        if (!element) {
            element = document.createElement("div");
            element.id = id;
            element.className = "tile";
            element.dataset.key = String(uid);
            document.getElementById("tiles").appendChild(element);
            place(element);
        }
        return element;
    }

    function dropTile(uid) {
        const element = document.getElementById("tile-" + uid);
        if (element)
            element.remove();
    }

    async function devices() {
        const list = async (f) => {
            try {
                return (await f()).map((d) => ({ deviceId: String(d.deviceId || ""), label: String(d.label || "") }));
            } catch (e) {
                return [];
            }
        };
        emit("devices", {
            cameras: await list(() => AgoraRTC.getCameras()),
            microphones: await list(() => AgoraRTC.getMicrophones()),
            playback: await list(() => AgoraRTC.getPlaybackDevices()),
        });
    }

    async function publish(kind, track) {
        if (!client || !track || published.has(kind) || client.connectionState !== "CONNECTED")
            return;
        published.add(kind);
        try {
            await client.publish([track]);
        } catch (e) {
            published.delete(kind);
            fail("publish-" + kind, e);
        }
    }

    async function unpublish(kind, track) {
        if (!client || !track || !published.has(kind))
            return;
        published.delete(kind);
        try {
            await client.unpublish([track]);
        } catch (e) {
            fail("unpublish-" + kind, e);
        }
    }

    async function ensureMic() {
        if (!mic) {
            mic = await AgoraRTC.createMicrophoneAudioTrack({});
            await mic.setMuted(micMuted);
        }
        return mic;
    }

    async function ensureCamera() {
        if (!camera) {
            camera = await AgoraRTC.createCameraVideoTrack({});
            await camera.setMuted(cameraMuted);
            camera.play(tile(0), { fit: "cover" });
        }
        return camera;
    }

    async function closeCamera() {
        if (!camera)
            return;
        const track = camera;
        camera = null;
        await unpublish("camera", track);
        track.stop();
        track.close();
        dropTile(0);
    }

    async function closeScreen() {
        if (!screen)
            return;
        const track = screen;
        screen = null;
        await unpublish("screen", track);
        track.stop();
        track.close();
        dropTile("screen");
    }

    async function subscribe(user, mediaType) {
        const track = await client.subscribe(user, mediaType);
        if (mediaType === "audio") {
            if (playbackDevice && track.setPlaybackDevice)
                await track.setPlaybackDevice(playbackDevice);
            track.play();
        } else {
            track.play(tile(user.uid));
            emit("remote-video", { uid: user.uid, state: "decoding" });
        }
    }

    function userOf(uid) {
        return client ? client.remoteUsers.find((u) => u.uid === uid) : undefined;
    }

    function listen() {
        client.on("user-joined", (user) => emit("user-joined", { uid: user.uid }));
        client.on("user-left", (user, reason) => {
            dropTile(user.uid);
            emit("user-left", { uid: user.uid, reason: String(reason || "") });
        });
        client.on("user-published", (user, mediaType) => {
            subscribe(user, mediaType).catch((e) => fail("subscribe", e));
        });
        client.on("user-unpublished", (user, mediaType) => {
            if (mediaType === "video") {
                dropTile(user.uid);
                emit("remote-video", { uid: user.uid, state: "stopped" });
            }
        });
        client.on("user-info-updated", (uid, msg) => emit("user-info", { uid: uid, msg: String(msg) }));
        client.on("token-privilege-will-expire", () => emit("token-will-expire", {}));
        client.on("token-privilege-did-expire", () => emit("token-did-expire", {}));
        client.on("connection-state-change", (cur, prev, reason) =>
            emit("connection-state", { state: String(cur), previous: String(prev), reason: String(reason || "") }));
    }

    // Each track's level (0–1) as the SDK's own report would give it (0–100), the own one as uid 0; a
    // muted microphone is silent. Read at the program's pace (the SDK's report comes every two seconds),
    // each the loudest of its last `smoothing` readings so that a voice does not flicker between words,
    // and told when it changes.
    function smoothed(uid, level) {
        const readings = recentLevels.get(uid) || [];
        readings.push(level);
        while (readings.length > smoothing)
            readings.shift();
        recentLevels.set(uid, readings);
        return Math.max(...readings);
    }

    function readLevels() {
        if (!client || !joinedUid)
            return;
        const speakers = [];
        if (mic && typeof mic.getVolumeLevel === "function")
            speakers.push({ uid: 0, level: smoothed(0, micMuted ? 0 : Math.round(mic.getVolumeLevel() * 100)) });
        for (const user of client.remoteUsers) {
            if (user.audioTrack && typeof user.audioTrack.getVolumeLevel === "function")
                speakers.push({ uid: user.uid, level: smoothed(user.uid, Math.round(user.audioTrack.getVolumeLevel() * 100)) });
        }
        const levels = JSON.stringify(speakers);
        if (speakers.length === 0 || levels === lastLevels)
            return;
        lastLevels = levels;
        emit("volume", { speakers: speakers });
    }

    const commands = {
        async init(args) {
            appId = String(args.appId || "");
            if (!client) {
                client = AgoraRTC.createClient({ mode: "rtc", codec: "vp8" });
                listen();
            }
        },
        async volumeIndicator(args) {
            const interval = Number(args.interval) || 0;
            smoothing = Math.min(10, Math.max(1, Math.round(Number(args.smooth) || 1)));
            if (interval > 0 && !volumeTimer)
                volumeTimer = setInterval(readLevels, Math.max(100, interval));
        },
        async join(args) {
            const uid = await client.join(appId, String(args.channel), String(args.token), args.uid);
            joinedUid = uid;
            emit("joined", { channel: String(args.channel), uid: uid });
            await publish("mic", await ensureMic());
            if (args.publishCamera && camera)
                await publish("camera", camera);
        },
        async leave() {
            await closeScreen();
            await closeCamera();
            if (mic) {
                const track = mic;
                mic = null;
                await unpublish("mic", track);
                track.close();
            }
            published.clear();
            if (client)
                await client.leave();
            joinedUid = 0;
            if (volumeTimer)
                clearInterval(volumeTimer);
            volumeTimer = null;
            lastLevels = "";
            recentLevels.clear();
        },
        async renewToken(args) {
            await client.renewToken(String(args.token));
        },
        async muteMic(args) {
            micMuted = !!args.muted;
            if (mic)
                await mic.setMuted(micMuted);
        },
        async muteCamera(args) {
            cameraMuted = !!args.muted;
            if (camera)
                await camera.setMuted(cameraMuted);
        },
        async cameraOn(args) {
            if (args.on) {
                const track = await ensureCamera();
                await track.setEnabled(true);
            } else {
                await closeCamera();
            }
        },
        async localVideo(args) {
            if (camera)
                await camera.setEnabled(!!args.enabled);
        },
        async publishCamera(args) {
            if (args.publish)
                await publish("camera", camera);
            else
                await unpublish("camera", camera);
        },
        async publishScreen(args) {
            if (args.publish)
                await publish("screen", screen);
            else
                await unpublish("screen", screen);
        },
        async startScreen(args) {
            if (!screen) {
                screen = await AgoraRTC.createScreenVideoTrack({ encoderConfig: { frameRate: args.frameRate || 15 } });
                screen.play(tile("screen"), { fit: "contain" });
                emit("screen-started", {});
            }
        },
        async stopScreen() {
            await closeScreen();
        },
        async remoteVideo(args) {
            const user = userOf(args.uid);
            if (!user)
                return;
            if (args.muted) {
                await client.unsubscribe(user, "video");
                dropTile(user.uid);
            } else if (user.hasVideo) {
                await subscribe(user, "video");
            }
        },
        async playback(args) {
            playbackDevice = String(args.deviceId || "");
            for (const user of client ? client.remoteUsers : []) {
                if (user.audioTrack && user.audioTrack.setPlaybackDevice)
                    await user.audioTrack.setPlaybackDevice(playbackDevice);
            }
        },
        async devices() {
            await devices();
        },
        async layout(args) {
            // Where the call window's tiles are, in page pixels: each video follows its tile, and a
            // tile not listed is not in sight.
            placed.clear();
            for (const rect of args.tiles || [])
                placed.set(String(rect.uid), rect);
            for (const element of document.getElementById("tiles").children)
                place(element);
        },
    };

    // Commands run one after another, in the order they were given, as the program issued them.
    let queue = Promise.resolve();
    function run(name, args) {
        const command = commands[name];
        if (!command)
            return;
        queue = queue.then(() => command(args || {})).catch((e) => fail(name, e));
    }

    function start() {
        new QWebChannel(qt.webChannelTransport, (channel) => {
            bridge = channel.objects.engine;
            bridge.command.connect(run);
            if (typeof AgoraRTC === "undefined") {
                emit("unavailable", {});
                return;
            }
            try {
                AgoraRTC.setLogLevel(3);
            } catch (e) {
                // the log level is a nicety
            }
            emit("ready", {});
            devices();
        });
    }

    if (document.readyState === "loading")
        document.addEventListener("DOMContentLoaded", start);
    else
        start();
})();
