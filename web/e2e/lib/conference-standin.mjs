// A stand-in of the video conference service on a free loopback port: it serves the embedding
// script pages load (external_api.js) and the room page its frame shows. The script records every
// call made on it in window.__conference, holds a camera and a microphone track (made in the page)
// while a conference lasts and releases them only when the conference is disposed, and fires the
// events the pages listen to (tests fire more through window.__conference.current.emit).
import http from 'node:http';

const script = (origin) => `(() => {
  const log = (window.__conference = window.__conference || { calls: [], loads: 0, tracks: [], current: null });
  log.loads += 1;
  log.liveTracks = () => log.tracks.filter((t) => t.readyState === 'live').length;
  class JitsiMeetExternalAPI {
    constructor(domain, options) {
      log.calls.push({ name: 'constructor', domain, roomName: options.roomName, jwt: options.jwt ?? null });
      log.current = this;
      this.listeners = {};
      this.audioMuted = false;
      this.videoMuted = false;
      this.chatOpen = false;
      this.frame = document.createElement('iframe');
      this.frame.src = ${JSON.stringify(origin)} + '/' + encodeURIComponent(options.roomName);
      this.frame.allow = 'camera; microphone';
      this.frame.title = 'Conference';
      this.frame.style.width = options.width;
      this.frame.style.height = options.height;
      this.frame.style.border = '0';
      options.parentNode.appendChild(this.frame);
      // The devices a conference holds: a camera picture and a microphone sound, made in the page.
      const canvas = document.createElement('canvas');
      canvas.width = 64;
      canvas.height = 48;
      canvas.getContext('2d').fillRect(0, 0, 64, 48);
      this.audio = new AudioContext();
      const microphone = this.audio.createMediaStreamDestination();
      const tone = this.audio.createOscillator();
      tone.connect(microphone);
      tone.start();
      this.tracks = [canvas.captureStream(5).getVideoTracks()[0], microphone.stream.getAudioTracks()[0]];
      log.tracks.push(...this.tracks);
      queueMicrotask(() => this.emit('videoConferenceJoined', { id: 'local-participant', roomName: options.roomName }));
    }
    addListener(event, listener) {
      (this.listeners[event] = this.listeners[event] || []).push(listener);
    }
    emit(event, payload) {
      log.calls.push({ name: 'event', event, payload });
      for (const listener of this.listeners[event] || []) listener(payload);
    }
    executeCommand(command, ...args) {
      log.calls.push({ name: 'executeCommand', command, args });
      if (command === 'toggleAudio') {
        this.audioMuted = !this.audioMuted;
        this.tracks[1].enabled = !this.audioMuted;
        this.emit('audioMuteStatusChanged', { muted: this.audioMuted });
      } else if (command === 'toggleVideo') {
        this.videoMuted = !this.videoMuted;
        this.tracks[0].enabled = !this.videoMuted;
        this.emit('videoMuteStatusChanged', { muted: this.videoMuted });
      } else if (command === 'toggleChat') {
        this.chatOpen = !this.chatOpen;
        this.emit('chatUpdated', { isOpen: this.chatOpen });
      }
    }
    dispose() {
      log.calls.push({ name: 'dispose' });
      for (const track of this.tracks) track.stop();
      void this.audio.close();
      this.frame.remove();
      if (log.current === this) log.current = null;
    }
  }
  window.JitsiMeetExternalAPI = JitsiMeetExternalAPI;
})();
`;

export function startConferenceStandIn() {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (req.url === '/external_api.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-store' });
      res.end(script(origin));
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end('<!doctype html><title>Conference room</title><p>Conference room</p>');
  });
  let origin = '';
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      origin = `http://127.0.0.1:${port}`;
      resolve({
        host: `127.0.0.1:${port}`,
        origin,
        requests,
        stop: () => new Promise((done) => server.close(done)),
      });
    });
  });
}
