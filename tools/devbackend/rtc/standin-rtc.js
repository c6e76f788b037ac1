// The local stand-in of the video-call service's browser SDK: it defines `window.AgoraRTC` with the part of
// the vendor's API that the call window's engine page uses, so that the page runs unchanged against the
// local backend. The participants of one channel reach each other directly by WebRTC (a full mesh between
// this machine's own addresses, no STUN or TURN); the local backend relays their offers, answers and
// candidates on its own WebSocket route and checks the media token at the door.
//
// The page says where the relay is before it joins:
//   window.kestrovaneRtcSignalUrl = "ws://127.0.0.1:54321/rtc/v1/signal";
// (the backend's URL with ws/wss for http/https and the path /rtc/v1/signal). Chromium must be started with
// --allow-loopback-in-peer-connection and --disable-features=WebRtcHideLocalIpsWithMdns
// (QTWEBENGINE_CHROMIUM_FLAGS): a peer connection otherwise leaves loopback out and names the machine's
// addresses by mDNS names, and since the stand-in exchanges nothing else, the peers meet but no media flows.
// (Chromium offers only the default route's address to a page it has not itself granted the camera, so on a
// machine with a network that address is the one the peers use; packets to it never leave the machine.)
//
// Per pair of participants there are two one-way connections: each side sends its own tracks on a connection
// it offers, and receives the other's on one it answers, so that offers never cross. Mute and enable states
// travel beside the media as small "state" messages. Only host candidates with an address are exchanged.
(function (global) {
  "use strict";

  const VERSION = "4.24.8-standin";
  const LOG_TAG = "[standin-rtc]";
  const VOLUME_INTERVAL_MS = 2000; // the vendor's interval for "volume-indicator"
  const ANSWER_WITHIN_MS = 10000;
  const OFFER_ATTEMPTS = 4;
  const RECONNECT_DELAYS_MS = [1000, 2000, 4000, 4000];

  let logLevel = 1; // 0 debug, 1 info, 2 warning, 3 error, 4 none
  function log(level, ...args) {
    if (level < logLevel) return;
    const out = level >= 3 ? console.error : level === 2 ? console.warn : console.log;
    out.call(console, LOG_TAG, ...args);
  }

  class AgoraRTCError extends Error {
    constructor(code, message, data) {
      super(`AgoraRTCError ${code}: ${message || ""}`);
      this.name = "AgoraRTCException";
      this.code = code;
      this.data = data;
    }
  }

  function fail(code, message, data) {
    return new AgoraRTCError(code, message, data);
  }

  // A getUserMedia / getDisplayMedia failure in the vendor's codes.
  function mediaError(e) {
    const name = e && e.name;
    const code = name === "NotAllowedError" || name === "SecurityError" ? "PERMISSION_DENIED"
      : name === "NotFoundError" ? "DEVICE_NOT_FOUND"
      : name === "NotReadableError" ? "NOT_READABLE"
      : name === "OverconstrainedError" ? "CONSTRAINT_NOT_SATISFIED"
      : "UNEXPECTED_ERROR";
    return fail(code, (e && e.message) || String(e));
  }

  class Emitter {
    constructor() { this._listeners = new Map(); }
    on(name, fn) {
      if (typeof fn !== "function") return;
      if (!this._listeners.has(name)) this._listeners.set(name, []);
      this._listeners.get(name).push(fn);
    }
    once(name, fn) {
      const wrapper = (...args) => { this.off(name, wrapper); fn(...args); };
      this.on(name, wrapper);
    }
    off(name, fn) {
      const list = this._listeners.get(name);
      if (!list) return;
      const i = list.indexOf(fn);
      if (i >= 0) list.splice(i, 1);
    }
    removeAllListeners(name) {
      if (name === undefined) this._listeners.clear();
      else this._listeners.delete(name);
    }
    emit(name, ...args) {
      for (const fn of (this._listeners.get(name) || []).slice()) {
        try {
          fn(...args);
        } catch (e) {
          log(3, `listener of "${name}" failed:`, e);
        }
      }
    }
  }

  // Whether an ICE candidate line ("candidate:… 1 udp 2122260223 127.0.0.1 50000 typ host …") is a host
  // candidate with an IP address: what peers on one machine can reach without help (an mDNS name, a
  // reflexive or a relayed address is not).
  function isHostCandidate(line) {
    const parts = String(line || "").replace(/^a=/, "").split(" ");
    if (parts.length < 8 || parts[6] !== "typ" || parts[7] !== "host") return false;
    const address = parts[4];
    return /^[0-9.]+$/.test(address) || /^\[?[0-9a-fA-F:]+\]?$/.test(address);
  }

  // An SDP with every other candidate left out.
  function hostCandidatesOnly(sdp) {
    return sdp.split("\r\n")
      .filter((l) => !l.startsWith("a=candidate:") || isHostCandidate(l))
      .join("\r\n");
  }

  function elementOf(elementOrId) {
    const el = typeof elementOrId === "string" ? document.getElementById(elementOrId) : elementOrId;
    if (!el) throw fail("INVALID_PARAMS", "no element to play in");
    return el;
  }

  // ---- audio levels ------------------------------------------------------------------------------------

  let audioContext = null;
  function sharedAudioContext() {
    if (!audioContext) audioContext = new AudioContext();
    if (audioContext.state === "suspended") audioContext.resume().catch(() => {});
    return audioContext;
  }

  // The level of one audio track, 0 to 1, from its samples.
  class LevelMeter {
    constructor(track) {
      const ctx = sharedAudioContext();
      this._source = ctx.createMediaStreamSource(new MediaStream([track]));
      this._analyser = ctx.createAnalyser();
      this._analyser.fftSize = 1024;
      this._samples = new Float32Array(this._analyser.fftSize);
      this._source.connect(this._analyser);
    }
    level() {
      this._analyser.getFloatTimeDomainData(this._samples);
      let sum = 0;
      for (let i = 0; i < this._samples.length; ++i) sum += this._samples[i] * this._samples[i];
      // A full-scale sine has an RMS of 0.71; speech at a normal level sits around 0.1.
      return Math.min(1, Math.sqrt(sum / this._samples.length) * 2);
    }
    close() {
      try { this._source.disconnect(); } catch (e) { /* already gone */ }
    }
  }

  // ---- players -----------------------------------------------------------------------------------------

  // Plays one MediaStreamTrack in a <video> inside an element, or in a hidden <audio>.
  class Player {
    constructor(track, kind, element, config, mirror) {
      this._kind = kind;
      if (kind === "video") {
        const video = document.createElement("video");
        video.autoplay = true;
        video.playsInline = true;
        video.muted = true;
        video.style.width = "100%";
        video.style.height = "100%";
        video.style.objectFit = (config && config.fit) || "cover";
        const mirrored = config && config.mirror !== undefined ? config.mirror : mirror;
        if (mirrored) video.style.transform = "rotateY(180deg)";
        element.appendChild(video);
        this._media = video;
      } else {
        const audio = document.createElement("audio");
        audio.autoplay = true;
        audio.style.display = "none";
        document.body.appendChild(audio);
        this._media = audio;
      }
      this.setTrack(track);
    }
    setTrack(track) {
      this._media.srcObject = track ? new MediaStream([track]) : null;
      if (track) {
        const p = this._media.play();
        if (p && p.catch) p.catch((e) => log(2, `${this._kind} play refused:`, e && e.message));
      }
    }
    setSinkId(deviceId) {
      return typeof this._media.setSinkId === "function" ? this._media.setSinkId(deviceId) : Promise.resolve();
    }
    setVolume(volume) { this._media.volume = Math.max(0, Math.min(1, volume / 100)); }
    stop() {
      this._media.srcObject = null;
      this._media.remove();
    }
  }

  // ---- local tracks ------------------------------------------------------------------------------------

  let nextTrackNumber = 1;

  class LocalTrack extends Emitter {
    // source: "microphone", "camera" or "screen"; constraints: how to capture again after setEnabled(true)
    // or setDevice.
    constructor(kind, source, track, constraints) {
      super();
      this.trackMediaType = kind;
      this.isPlaying = false;
      this.muted = false;
      this.enabled = true;
      this._source = source;
      this._constraints = constraints;
      this._id = "track-" + kind + "-" + nextTrackNumber++;
      this._player = null;
      this._meter = null;
      this._clients = new Set(); // the clients that publish it
      this._closed = false;
      this._adopt(track);
    }
    getTrackId() { return this._id; }
    getMediaStreamTrack() { return this._track; }
    getTrackLabel() { return this._track ? this._track.label : ""; }

    _adopt(track) {
      this._track = track;
      if (track) {
        track.enabled = !this.muted;
        track.onended = () => {
          if (this._track === track && !this._closed) this.emit("track-ended");
        };
      }
      if (this._meter) {
        this._meter.close();
        this._meter = null;
      }
      if (this._player) this._player.setTrack(track);
    }

    // The track that goes out: none while disabled.
    _outgoing() { return this.enabled ? this._track : null; }

    async _capture() {
      try {
        const stream = await navigator.mediaDevices.getUserMedia(this._constraints);
        return this.trackMediaType === "audio" ? stream.getAudioTracks()[0] : stream.getVideoTracks()[0];
      } catch (e) {
        throw mediaError(e);
      }
    }

    async setEnabled(enabled) {
      enabled = !!enabled;
      if (enabled === this.enabled || this._closed) return;
      if (this._source === "screen") {
        // A shared screen cannot be asked for again without a prompt: it only stops sending.
        this.enabled = enabled;
        if (this._track) this._track.enabled = enabled && !this.muted;
      } else if (!enabled) {
        // Disabled, the device is let go (its light goes off).
        this.enabled = false;
        const old = this._track;
        this._adopt(null);
        if (old) old.stop();
      } else {
        const track = await this._capture();
        this.enabled = true;
        this._adopt(track);
      }
      await this._announce();
    }

    async setMuted(muted) {
      muted = !!muted;
      if (muted === this.muted || this._closed) return;
      this.muted = muted;
      if (this._track) this._track.enabled = !muted;
      await this._announce();
    }

    async setDevice(deviceId) {
      if (this._source === "screen") throw fail("NOT_SUPPORTED", "a shared screen has no device");
      const id = typeof deviceId === "object" && deviceId ? deviceId.deviceId : deviceId;
      const key = this.trackMediaType === "audio" ? "audio" : "video";
      const previous = this._constraints;
      const base = typeof previous[key] === "object" ? previous[key] : {};
      this._constraints = { [key]: Object.assign({}, base, { deviceId: { exact: id } }) };
      if (!this.enabled) return;
      let track;
      try {
        track = await this._capture();
      } catch (e) {
        this._constraints = previous;
        throw e;
      }
      const old = this._track;
      this._adopt(track);
      if (old) old.stop();
      await this._announce();
    }

    // Tells the publishing clients that what goes out changed.
    async _announce() {
      await Promise.all(Array.from(this._clients, (c) => c._localTrackChanged(this)));
    }

    play(elementOrId, config) {
      if (this._closed) return;
      if (this._player) this._player.stop();
      const element = this.trackMediaType === "video" ? elementOf(elementOrId) : null;
      this._player = new Player(this._track, this.trackMediaType, element, config, this._source === "camera");
      this.isPlaying = true;
    }

    stop() {
      if (this._player) this._player.stop();
      this._player = null;
      this.isPlaying = false;
    }

    close() {
      if (this._closed) return;
      this.stop();
      for (const c of Array.from(this._clients)) c._localTrackClosed(this);
      this._closed = true;
      if (this._meter) this._meter.close();
      this._meter = null;
      if (this._track) this._track.stop();
      this._track = null;
    }

    getVolumeLevel() {
      if (this.trackMediaType !== "audio" || !this._track || !this.enabled || this.muted) return 0;
      if (!this._meter) this._meter = new LevelMeter(this._track);
      return this._meter.level();
    }

    setVolume(volume) { if (this._player) this._player.setVolume(volume); }

    setPlaybackDevice(deviceId) {
      return this._player ? this._player.setSinkId(deviceId) : Promise.resolve();
    }
  }

  // ---- remote tracks and users -------------------------------------------------------------------------

  class RemoteTrack extends Emitter {
    constructor(kind, uid, track, receiver) {
      super();
      this.trackMediaType = kind;
      this.isPlaying = false;
      this._uid = uid;
      this._track = track;
      this._receiver = receiver;
      this._id = "remote-" + kind + "-" + uid + "-" + nextTrackNumber++;
      this._player = null;
      this._sinkId = null;
      this._volume = 100;
      this._meter = null;
    }
    getTrackId() { return this._id; }
    getUserId() { return this._uid; }
    getMediaStreamTrack() { return this._track; }

    play(elementOrId, config) {
      if (this._player) this._player.stop();
      const element = this.trackMediaType === "video" ? elementOf(elementOrId) : null;
      this._player = new Player(this._track, this.trackMediaType, element, config, false);
      if (this.trackMediaType === "audio") {
        this._player.setVolume(this._volume);
        if (this._sinkId) this._player.setSinkId(this._sinkId).catch((e) => log(2, "setSinkId failed:", e && e.message));
      }
      this.isPlaying = true;
    }

    stop() {
      if (this._player) this._player.stop();
      this._player = null;
      this.isPlaying = false;
    }

    async setPlaybackDevice(deviceId) {
      this._sinkId = deviceId;
      if (this._player) {
        try {
          await this._player.setSinkId(deviceId);
        } catch (e) {
          throw fail("INVALID_PARAMS", (e && e.message) || "unknown playback device");
        }
      }
    }

    setVolume(volume) {
      this._volume = volume;
      if (this._player) this._player.setVolume(volume);
    }

    getVolumeLevel() {
      if (this.trackMediaType !== "audio") return 0;
      return remoteLevel(this._receiver, this._track, this);
    }

    _close() {
      this.stop();
      if (this._meter) this._meter.close();
      this._meter = null;
    }
  }

  // The level of received audio: what the receiver measured of the last packets, else the samples.
  function remoteLevel(receiver, track, holder) {
    if (receiver && typeof receiver.getSynchronizationSources === "function") {
      const sources = receiver.getSynchronizationSources();
      if (sources.length && typeof sources[0].audioLevel === "number") return sources[0].audioLevel;
    }
    if (!track || track.readyState !== "live") return 0;
    if (!holder._meter) holder._meter = new LevelMeter(track);
    return holder._meter.level();
  }

  // One other participant of the channel, with the two connections to it.
  class Peer {
    constructor(client, uid) {
      this.client = client;
      this.uid = uid;
      this.user = { uid, hasAudio: false, hasVideo: false, audioTrack: undefined, videoTrack: undefined };
      this.send = null; // our tracks to it: we offer
      this.senders = { audio: null, video: null };
      this.recv = null; // its tracks to us: it offers
      this.incoming = { audio: null, video: null }; // {track, receiver}
      this.state = { audio: false, audioOn: false, video: false, videoOn: false }; // what it says it sends
      this.announced = { audio: false, video: false }; // what our page was told with user-published
      this.pendingAnswer = null;
      this.sendChain = Promise.resolve();
      this.recvChain = Promise.resolve();
      this.sendCandidates = [];
      this.recvCandidates = [];
      this.meterHolder = {};
    }

    _newConnection(which) {
      const pc = new RTCPeerConnection({ iceServers: [] });
      pc.onicecandidate = (ev) => {
        if (!ev.candidate || !ev.candidate.candidate) return;
        if (!isHostCandidate(ev.candidate.candidate)) return;
        this.client._signal(this.uid, { kind: "candidate", pc: which, candidate: ev.candidate.toJSON() });
      };
      return pc;
    }

    // Puts a local track (or nothing) on the connection we offer; a first track of a kind needs an offer.
    attach(kind, track) {
      this.sendChain = this.sendChain.then(async () => {
        if (!this.send) this.send = this._newConnection("send");
        const sender = this.senders[kind];
        if (sender) {
          await sender.replaceTrack(track);
          return;
        }
        if (!track) return;
        this.senders[kind] = this.send.addTransceiver(track, { direction: "sendonly" }).sender;
        await this._offer();
      }).catch((e) => log(2, `sending ${kind} to ${this.uid} failed:`, e && e.message));
      return this.sendChain;
    }

    async _offer() {
      const pc = this.send;
      await pc.setLocalDescription(await pc.createOffer());
      const offer = { kind: "offer", sdp: hostCandidatesOnly(pc.localDescription.sdp) };
      // A busy peer may answer late or lose the offer: it is sent again a few times before giving up (an
      // answer to any of the copies does).
      let sdp = null;
      for (let attempt = 0; attempt < OFFER_ATTEMPTS && sdp === null; ++attempt) {
        const answered = new Promise((resolve) => {
          this.pendingAnswer = resolve;
          setTimeout(() => resolve(null), ANSWER_WITHIN_MS);
        });
        this.client._signal(this.uid, offer);
        sdp = await answered;
      }
      this.pendingAnswer = null;
      if (sdp === null) throw new Error("no answer");
      await pc.setRemoteDescription({ type: "answer", sdp });
      await this._flushCandidates(pc, this.sendCandidates);
    }

    async _flushCandidates(pc, queue) {
      while (queue.length) {
        const c = queue.shift();
        try {
          await pc.addIceCandidate(c);
        } catch (e) {
          log(1, "candidate not taken:", e && e.message);
        }
      }
    }

    onSignal(data) {
      if (data.kind === "offer" && typeof data.sdp === "string") {
        this.recvChain = this.recvChain.then(() => this._answer(data.sdp))
          .catch((e) => log(2, `answering ${this.uid} failed:`, e && e.message));
      } else if (data.kind === "answer" && typeof data.sdp === "string") {
        if (this.pendingAnswer) this.pendingAnswer(hostCandidatesOnly(data.sdp));
        this.pendingAnswer = null;
      } else if (data.kind === "candidate" && data.candidate && isHostCandidate(data.candidate.candidate)) {
        // Its "send" connection is our "recv" one, and the other way round.
        const mine = data.pc === "send" ? this.recv : this.send;
        const queue = data.pc === "send" ? this.recvCandidates : this.sendCandidates;
        if (mine && mine.remoteDescription) mine.addIceCandidate(data.candidate).catch(() => {});
        else queue.push(data.candidate);
      } else if (data.kind === "state") {
        this.onState(data);
      }
    }

    async _answer(sdp) {
      if (!this.recv) {
        this.recv = this._newConnection("recv");
        this.recv.ontrack = (ev) => {
          const kind = ev.track.kind;
          this.incoming[kind] = { track: ev.track, receiver: ev.receiver };
          this.client._updatePublished(this);
        };
      }
      await this.recv.setRemoteDescription({ type: "offer", sdp: hostCandidatesOnly(sdp) });
      await this._flushCandidates(this.recv, this.recvCandidates);
      await this.recv.setLocalDescription(await this.recv.createAnswer());
      this.client._signal(this.uid, { kind: "answer", sdp: hostCandidatesOnly(this.recv.localDescription.sdp) });
    }

    onState(data) {
      const before = this.state;
      this.state = { audio: !!data.audio, audioOn: !!data.audioOn, video: !!data.video, videoOn: !!data.videoOn };
      for (const kind of ["audio", "video"]) {
        const on = kind + "On";
        // A change of mute on a published track is told as such, before the track comes or goes.
        if (before[kind] && this.state[kind] && before[on] !== this.state[on]) {
          this.client.emit("user-info-updated", this.uid, (this.state[on] ? "unmute-" : "mute-") + kind);
        }
      }
      this.client._updatePublished(this);
    }

    level() {
      const audio = this.incoming.audio;
      if (!this.announced.audio || !audio) return 0;
      return remoteLevel(audio.receiver, audio.track, this.meterHolder);
    }

    close() {
      for (const kind of ["audio", "video"]) {
        const t = this.user[kind + "Track"];
        if (t) t._close();
      }
      if (this.meterHolder._meter) this.meterHolder._meter.close();
      if (this.send) this.send.close();
      if (this.recv) this.recv.close();
      this.send = this.recv = null;
      if (this.pendingAnswer) this.pendingAnswer = null;
    }
  }

  // ---- the client --------------------------------------------------------------------------------------

  class Client extends Emitter {
    constructor(config) {
      super();
      this._config = Object.assign({}, config);
      this.connectionState = "DISCONNECTED";
      this.remoteUsers = [];
      this.uid = undefined;
      this.channelName = undefined;
      this.localTracks = [];
      this._peers = new Map();
      this._published = { audio: null, video: null };
      this._socket = null;
      this._join = null; // {appId, channel, token, uid}
      this._volumeTimer = null;
      this._volumeWanted = false;
      this._requests = new Map();
      this._nextRequest = 1;
      this._leaving = false;
    }

    _setState(state, reason) {
      const previous = this.connectionState;
      if (previous === state) return;
      this.connectionState = state;
      this.emit("connection-state-change", state, previous, reason);
    }

    async join(appId, channel, token, uid) {
      if (this.connectionState !== "DISCONNECTED") throw fail("INVALID_OPERATION", `client is ${this.connectionState}`);
      if (typeof appId !== "string" || !appId) throw fail("INVALID_PARAMS", "appId is required");
      if (typeof channel !== "string" || !channel) throw fail("INVALID_PARAMS", "channel is required");
      if (uid !== undefined && uid !== null && !(Number.isInteger(uid) && uid >= 0 && uid <= 4294967295)) {
        throw fail("INVALID_PARAMS", "uid must be a whole number from 0 to 2^32-1");
      }
      this._join = { appId, channel, token: token || "", uid: uid || 0 };
      this._leaving = false;
      this._setState("CONNECTING");
      let joined;
      try {
        joined = await this._connect();
      } catch (e) {
        this._closeSocket();
        this._join = null;
        this._setState("DISCONNECTED", e.data && e.data.reason === "UID_CONFLICT" ? "UID_CONFLICT" : "NETWORK_ERROR");
        throw e;
      }
      this._setState("CONNECTED");
      this._onJoined(joined);
      return this.uid;
    }

    // Opens the relay connection and joins; resolves with the relay's "joined".
    _connect() {
      const url = global.kestrovaneRtcSignalUrl;
      if (typeof url !== "string" || !url) {
        return Promise.reject(fail("CAN_NOT_GET_GATEWAY_SERVER", "no signalling address (window.kestrovaneRtcSignalUrl)"));
      }
      return new Promise((resolve, reject) => {
        let settled = false;
        const socket = new WebSocket(url);
        this._socket = socket;
        socket.onopen = () => {
          const j = this._join;
          socket.send(JSON.stringify({ type: "join", appId: j.appId, channel: j.channel, token: j.token, uid: j.uid }));
        };
        socket.onmessage = (ev) => {
          let msg;
          try {
            msg = JSON.parse(ev.data);
          } catch (e) {
            return;
          }
          if (!settled && msg.type === "joined") {
            settled = true;
            resolve(msg);
          } else if (!settled && msg.type === "error") {
            settled = true;
            const code = msg.code === "INVALID_TOKEN" || msg.code === "TOKEN_EXPIRE" ? "CAN_NOT_GET_GATEWAY_SERVER"
              : msg.code === "UID_CONFLICT" ? "UID_CONFLICT" : "INVALID_PARAMS";
            reject(fail(code, `${msg.code}: ${msg.message || ""}`, { reason: msg.code }));
          } else if (settled && this._socket === socket) {
            this._onMessage(msg);
          }
        };
        socket.onclose = (ev) => {
          if (!settled) {
            settled = true;
            reject(fail("CAN_NOT_GET_GATEWAY_SERVER", "the signalling connection closed", { reason: ev.reason }));
          } else if (this._socket === socket) {
            this._onDropped(ev.reason);
          }
        };
      });
    }

    _onJoined(msg) {
      this.uid = msg.uid;
      this.channelName = this._join.channel;
      const present = new Set(msg.peers || []);
      for (const uid of Array.from(this._peers.keys())) {
        if (!present.has(uid)) this._removePeer(uid, "ServerTimeOut");
      }
      for (const uid of present) {
        if (this._peers.has(uid)) this._resetPeer(uid);
        else this._addPeer(uid);
      }
      if (this._volumeWanted) this._startVolume();
    }

    _onMessage(msg) {
      switch (msg.type) {
      case "peer-joined":
        if (this._peers.has(msg.uid)) this._resetPeer(msg.uid);
        else this._addPeer(msg.uid);
        break;
      case "peer-left":
        this._removePeer(msg.uid, msg.reason === "Quit" ? "Quit" : "ServerTimeOut");
        break;
      case "signal": {
        const peer = this._peers.get(msg.from);
        if (peer && msg.data && typeof msg.data === "object") peer.onSignal(msg.data);
        break;
      }
      case "renewed":
      case "renew-failed": {
        const pending = this._requests.get(msg.id);
        this._requests.delete(msg.id);
        if (pending) pending(msg);
        break;
      }
      case "token-will-expire":
        this.emit("token-privilege-will-expire");
        break;
      case "token-did-expire":
        this._expired = true;
        this.emit("token-privilege-did-expire");
        break;
      case "error":
        this._lastError = msg.code;
        break;
      default:
        break;
      }
    }

    _addPeer(uid) {
      const peer = new Peer(this, uid);
      this._peers.set(uid, peer);
      this.remoteUsers.push(peer.user);
      this.emit("user-joined", peer.user);
      this._offerTo(peer);
    }

    // The same participant came back (a reconnect on either side): fresh connections, same user.
    _resetPeer(uid) {
      const old = this._peers.get(uid);
      old.close();
      const peer = new Peer(this, uid);
      peer.user = old.user;
      peer.announced = old.announced;
      this._peers.set(uid, peer);
      this._updatePublished(peer);
      this._offerTo(peer);
    }

    _offerTo(peer) {
      for (const kind of ["audio", "video"]) {
        const t = this._published[kind];
        if (t) peer.attach(kind, t._outgoing());
      }
      this._signal(peer.uid, this._stateMessage());
    }

    _removePeer(uid, reason) {
      const peer = this._peers.get(uid);
      if (!peer) return;
      this._peers.delete(uid);
      peer.close();
      this.remoteUsers = this.remoteUsers.filter((u) => u !== peer.user);
      peer.user.hasAudio = peer.user.hasVideo = false;
      peer.user.audioTrack = peer.user.videoTrack = undefined;
      this.emit("user-left", peer.user, reason);
    }

    // Tells the page when a kind of the peer's media can be subscribed to, or no longer.
    _updatePublished(peer) {
      if (this._peers.get(peer.uid) !== peer) return;
      for (const kind of ["audio", "video"]) {
        const want = peer.state[kind] && peer.state[kind + "On"] && !!peer.incoming[kind];
        if (want === peer.announced[kind]) continue;
        peer.announced[kind] = want;
        const key = kind === "audio" ? "hasAudio" : "hasVideo";
        peer.user[key] = want;
        if (want) {
          this.emit("user-published", peer.user, kind);
        } else {
          const t = peer.user[kind + "Track"];
          if (t) t._close();
          peer.user[kind + "Track"] = undefined;
          this.emit("user-unpublished", peer.user, kind);
        }
      }
    }

    _stateMessage() {
      const a = this._published.audio;
      const v = this._published.video;
      return {
        kind: "state",
        audio: !!a, audioOn: !!a && a.enabled && !a.muted,
        video: !!v, videoOn: !!v && v.enabled && !v.muted,
      };
    }

    _signal(to, data) {
      if (this._socket && this._socket.readyState === WebSocket.OPEN) {
        this._socket.send(JSON.stringify({ type: "signal", to, data }));
      }
    }

    _broadcastState() {
      const state = this._stateMessage();
      for (const uid of this._peers.keys()) this._signal(uid, state);
    }

    async publish(tracks) {
      if (this.connectionState !== "CONNECTED") throw fail("INVALID_OPERATION", "publish before join");
      const list = (Array.isArray(tracks) ? tracks : [tracks]).filter(Boolean);
      for (const t of list) {
        if (!(t instanceof LocalTrack) || t._closed) throw fail("INVALID_LOCAL_TRACK", "not a local track");
        if (!t.enabled) throw fail("TRACK_IS_DISABLED", "a disabled track cannot be published");
        const current = this._published[t.trackMediaType];
        if (current && current !== t) {
          throw fail(t.trackMediaType === "video" ? "CAN_NOT_PUBLISH_MULTIPLE_VIDEO_TRACKS" : "NOT_SUPPORTED",
            `another ${t.trackMediaType} track is published`);
        }
      }
      const work = [];
      for (const t of list) {
        if (this._published[t.trackMediaType] === t) continue;
        this._published[t.trackMediaType] = t;
        t._clients.add(this);
        this.localTracks.push(t);
        for (const peer of this._peers.values()) work.push(peer.attach(t.trackMediaType, t._outgoing()));
      }
      await Promise.all(work);
      this._broadcastState();
    }

    async unpublish(tracks) {
      const list = tracks === undefined ? this.localTracks.slice() : (Array.isArray(tracks) ? tracks : [tracks]);
      const work = [];
      for (const t of list) {
        if (!t || this._published[t.trackMediaType] !== t) continue;
        this._published[t.trackMediaType] = null;
        t._clients.delete(this);
        this.localTracks = this.localTracks.filter((x) => x !== t);
        for (const peer of this._peers.values()) work.push(peer.attach(t.trackMediaType, null));
      }
      await Promise.all(work);
      this._broadcastState();
    }

    async _localTrackChanged(track) {
      if (this._published[track.trackMediaType] !== track) return;
      await Promise.all(Array.from(this._peers.values(), (p) => p.attach(track.trackMediaType, track._outgoing())));
      this._broadcastState();
    }

    _localTrackClosed(track) {
      this.unpublish(track).catch(() => {});
    }

    async subscribe(user, mediaType) {
      const uid = typeof user === "object" && user ? user.uid : user;
      const peer = this._peers.get(uid);
      if (!peer) throw fail("INVALID_REMOTE_USER", `user ${uid} is not in the channel`);
      if (mediaType !== "audio" && mediaType !== "video") throw fail("INVALID_PARAMS", `media type ${mediaType}`);
      if (!peer.announced[mediaType]) throw fail("REMOTE_USER_IS_NOT_PUBLISHED", `user ${uid} sends no ${mediaType}`);
      const key = mediaType + "Track";
      const incoming = peer.incoming[mediaType];
      let track = peer.user[key];
      if (!track || track.getMediaStreamTrack() !== incoming.track) {
        if (track) track._close();
        track = new RemoteTrack(mediaType, uid, incoming.track, incoming.receiver);
        peer.user[key] = track;
      }
      return track;
    }

    async unsubscribe(user, mediaType) {
      const uid = typeof user === "object" && user ? user.uid : user;
      const peer = this._peers.get(uid);
      if (!peer) return;
      for (const kind of mediaType ? [mediaType] : ["audio", "video"]) {
        const t = peer.user[kind + "Track"];
        if (t) t._close();
        peer.user[kind + "Track"] = undefined;
      }
    }

    async renewToken(token) {
      if (!this._socket || this.connectionState === "DISCONNECTED") throw fail("INVALID_OPERATION", "not in a channel");
      const id = this._nextRequest++;
      const answer = await new Promise((resolve) => {
        this._requests.set(id, resolve);
        setTimeout(() => {
          if (this._requests.delete(id)) resolve({ type: "renew-failed", code: "TIMEOUT", message: "no answer" });
        }, ANSWER_WITHIN_MS);
        this._socket.send(JSON.stringify({ type: "renew", token, id }));
      });
      if (answer.type !== "renewed") {
        throw fail(answer.code === "TIMEOUT" ? "TIMEOUT" : answer.code === "TOKEN_EXPIRE" ? "TOKEN_EXPIRE" : "INVALID_PARAMS",
          `${answer.code}: ${answer.message || ""}`, { reason: answer.code });
      }
      this._join.token = token;
    }

    enableAudioVolumeIndicator() {
      this._volumeWanted = true;
      if (this.connectionState === "CONNECTED") this._startVolume();
    }

    _startVolume() {
      if (this._volumeTimer) return;
      this._volumeTimer = setInterval(() => {
        if (this.connectionState !== "CONNECTED") return;
        const a = this._published.audio;
        const result = [{ uid: this.uid, level: Math.round((a ? a.getVolumeLevel() : 0) * 100) }];
        for (const peer of this._peers.values()) {
          if (peer.announced.audio) result.push({ uid: peer.uid, level: Math.round(peer.level() * 100) });
        }
        this.emit("volume-indicator", result);
      }, VOLUME_INTERVAL_MS);
    }

    _stopVolume() {
      if (this._volumeTimer) clearInterval(this._volumeTimer);
      this._volumeTimer = null;
    }

    // The relay connection went away without a leave.
    _onDropped(closeReason) {
      const reason = this._expired || closeReason === "TOKEN_EXPIRE" ? "TOKEN_EXPIRE"
        : this._lastError === "UID_CONFLICT" || closeReason === "UID_CONFLICT" ? "UID_CONFLICT" : null;
      this._socket = null;
      this._stopVolume();
      if (reason) {
        this._tearDown();
        this._setState("DISCONNECTED", reason);
        return;
      }
      this._setState("RECONNECTING", "NETWORK_ERROR");
      this._reconnect(0);
    }

    _reconnect(attempt) {
      if (attempt >= RECONNECT_DELAYS_MS.length) {
        this._tearDown();
        this._setState("DISCONNECTED", "NETWORK_ERROR");
        return;
      }
      setTimeout(() => {
        if (this.connectionState !== "RECONNECTING" || this._leaving) return;
        this._connect().then((joined) => {
          this._setState("CONNECTED");
          this._onJoined(joined);
        }, (e) => {
          this._socket = null;
          if (e.code === "CAN_NOT_GET_GATEWAY_SERVER" && e.data && (e.data.reason === "INVALID_TOKEN" || e.data.reason === "TOKEN_EXPIRE")) {
            this._tearDown();
            this._setState("DISCONNECTED", e.data.reason === "TOKEN_EXPIRE" ? "TOKEN_EXPIRE" : "SERVER_ERROR");
          } else {
            this._reconnect(attempt + 1);
          }
        });
      }, RECONNECT_DELAYS_MS[attempt]);
    }

    _closeSocket() {
      const s = this._socket;
      this._socket = null;
      if (s) {
        s.onclose = null;
        s.onmessage = null;
        try { s.close(1000, "LEAVE"); } catch (e) { /* already closed */ }
      }
    }

    _tearDown() {
      this._stopVolume();
      for (const peer of this._peers.values()) peer.close();
      this._peers.clear();
      for (const u of this.remoteUsers) {
        u.hasAudio = u.hasVideo = false;
        u.audioTrack = u.videoTrack = undefined;
      }
      this.remoteUsers = [];
      for (const t of this.localTracks) t._clients.delete(this);
      this.localTracks = [];
      this._published = { audio: null, video: null };
      for (const resolve of this._requests.values()) resolve({ type: "renew-failed", code: "INVALID_OPERATION", message: "left" });
      this._requests.clear();
      this._join = null;
      this._expired = false;
      this._lastError = null;
    }

    async leave() {
      if (this.connectionState === "DISCONNECTED") return;
      this._leaving = true;
      this._setState("DISCONNECTING");
      if (this._socket && this._socket.readyState === WebSocket.OPEN) this._socket.send(JSON.stringify({ type: "leave" }));
      this._closeSocket();
      this._tearDown();
      this._setState("DISCONNECTED", "LEAVE");
    }
  }

  // ---- devices and track creation ----------------------------------------------------------------------

  async function listDevices(kind, skipPermissionCheck) {
    if (!navigator.mediaDevices || !navigator.mediaDevices.enumerateDevices) {
      throw fail("ENUMERATE_DEVICES_FAILED", "no media devices here");
    }
    let devices = await navigator.mediaDevices.enumerateDevices();
    if (!skipPermissionCheck && devices.some((d) => d.kind === kind && !d.label)) {
      // Labels come only once the page may capture: ask once, let go at once.
      try {
        const stream = await navigator.mediaDevices.getUserMedia(kind === "videoinput" ? { video: true } : { audio: true });
        stream.getTracks().forEach((t) => t.stop());
        devices = await navigator.mediaDevices.enumerateDevices();
      } catch (e) {
        log(2, "device labels unavailable:", e && e.message);
      }
    }
    return devices.filter((d) => d.kind === kind);
  }

  async function createMicrophoneAudioTrack(config) {
    const audio = config && config.microphoneId ? { deviceId: { exact: config.microphoneId } } : true;
    const constraints = { audio };
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia(constraints);
    } catch (e) {
      throw mediaError(e);
    }
    return new LocalTrack("audio", "microphone", stream.getAudioTracks()[0], constraints);
  }

  async function createCameraVideoTrack(config) {
    const video = config && config.cameraId ? { deviceId: { exact: config.cameraId } } : true;
    const constraints = { video };
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia(constraints);
    } catch (e) {
      throw mediaError(e);
    }
    return new LocalTrack("video", "camera", stream.getVideoTracks()[0], constraints);
  }

  async function createScreenVideoTrack(config, withAudio) {
    const wantAudio = withAudio === "enable" || withAudio === "auto" || (withAudio && typeof withAudio === "object");
    const frameRate = config && config.encoderConfig && config.encoderConfig.frameRate;
    let stream;
    try {
      stream = await navigator.mediaDevices.getDisplayMedia({ video: { frameRate: frameRate || 15 }, audio: !!wantAudio });
    } catch (e) {
      throw mediaError(e);
    }
    const video = new LocalTrack("video", "screen", stream.getVideoTracks()[0], null);
    const audioTrack = stream.getAudioTracks()[0];
    if (withAudio === "enable" && !audioTrack) {
      video.close();
      throw fail("SHARE_AUDIO_NOT_ALLOWED", "the screen's sound was not shared");
    }
    if (wantAudio && audioTrack) return [video, new LocalTrack("audio", "screen", audioTrack, null)];
    return video;
  }

  const AgoraRTC = new Emitter();
  Object.assign(AgoraRTC, {
    VERSION,
    isStandIn: true,
    createClient(config) {
      if (!config || (config.mode !== "rtc" && config.mode !== "live")) throw fail("INVALID_PARAMS", "mode must be rtc or live");
      return new Client(config);
    },
    createMicrophoneAudioTrack,
    createCameraVideoTrack,
    createScreenVideoTrack,
    getDevices: () => navigator.mediaDevices.enumerateDevices(),
    getCameras: (skip) => listDevices("videoinput", skip),
    getMicrophones: (skip) => listDevices("audioinput", skip),
    getPlaybackDevices: (skip) => listDevices("audiooutput", skip),
    setLogLevel(level) {
      if (Number.isInteger(level) && level >= 0 && level <= 4) logLevel = level;
    },
    checkSystemRequirements() {
      return typeof RTCPeerConnection === "function" && !!navigator.mediaDevices;
    },
  });

  global.AgoraRTC = AgoraRTC;
})(window);
