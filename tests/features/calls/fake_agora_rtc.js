// A scripted stand-in of the SDK's global AgoraRTC for the engine page's tests: every call the page
// makes is written to fakeCalls, fakeFire(event, ...args) raises a client event, and fakeLevels[kind]
// is a track's volume level.
"use strict";
(function () {
    const calls = [];
    window.fakeCalls = calls;
    const log = (s) => calls.push(s);
    const track = (kind) => ({
        kind: kind,
        setEnabled: async (b) => log(kind + ".setEnabled:" + b),
        setMuted: async (b) => log(kind + ".setMuted:" + b),
        play: () => log(kind + ".play"),
        stop: () => log(kind + ".stop"),
        close: () => log(kind + ".close"),
        setPlaybackDevice: async (id) => log(kind + ".setPlaybackDevice:" + id),
        getVolumeLevel: () => (window.fakeLevels || {})[kind] || 0,
    });
    const handlers = {};
    const kinds = (tracks) => tracks.map((t) => t.kind).join(",");
    const client = {
        connectionState: "DISCONNECTED",
        remoteUsers: [],
        on: (name, f) => { handlers[name] = f; },
        join: async (appId, channel, token, uid) => {
            log("join:" + [appId, channel, token, uid].join("|"));
            client.connectionState = "CONNECTED";
            return uid;
        },
        leave: async () => { log("leave"); client.connectionState = "DISCONNECTED"; },
        publish: async (tracks) => log("publish:" + kinds(tracks)),
        unpublish: async (tracks) => log("unpublish:" + kinds(tracks)),
        subscribe: async (user, type) => {
            log("subscribe:" + user.uid + "|" + type);
            const t = track("remote" + type + user.uid);
            user[type + "Track"] = t;
            return t;
        },
        unsubscribe: async (user, type) => log("unsubscribe:" + user.uid + "|" + type),
        renewToken: async (t) => log("renewToken:" + t),
        enableAudioVolumeIndicator: () => log("enableAudioVolumeIndicator"),
    };
    window.AgoraRTC = {
        createClient: (cfg) => { log("createClient:" + cfg.mode + "|" + cfg.codec); return client; },
        createMicrophoneAudioTrack: async () => { log("createMicrophoneAudioTrack"); return track("mic"); },
        createCameraVideoTrack: async () => { log("createCameraVideoTrack"); return track("camera"); },
        createScreenVideoTrack: async (cfg) => {
            log("createScreenVideoTrack:" + cfg.encoderConfig.frameRate);
            return track("screen");
        },
        getCameras: async () => [{ deviceId: "cam1", label: "Camera 1", kind: "videoinput" }],
        getMicrophones: async () => [],
        getPlaybackDevices: async () => [{ deviceId: "spk1", label: "Loa", kind: "audiooutput" }],
        setLogLevel: () => {},
    };
    window.fakeFire = (name, ...args) => handlers[name](...args);
    window.fakeUser = (uid) => {
        let user = client.remoteUsers.find((u) => u.uid === uid);
        if (!user) {
            user = { uid: uid, hasAudio: true, hasVideo: true };
            client.remoteUsers.push(user);
        }
        return user;
    };
})();
