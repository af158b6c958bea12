// The page as a phone's app: what the game says aloud through an ARIA live region, the service
// worker that keeps the site for offline play, and the last of the touch defaults a browser would
// otherwise apply to the game.
//
// Loaded with `defer` by the page, after its own script has defined `Module`; the game calls
// Module.tilvaneOnTrace(json) for every trace record, with or without the page's `trace`.
'use strict';
(function () {
  // ---- The live region: the game heard as well as seen. Records arriving in the same turn of the
  // event loop (a drop, its score and its cleared lines) are said as one message.
  var POPUPS = {
    PopupPause: 'Paused. Resume, sound, theme and rate.',
    PopupOutOfMove: 'Game over. Replay, main menu or leaderboard.',
    PopupConfirmQuit: 'Quit the game? Yes or no.',
    PopupCrossPromote: 'One of our other games.'
  };

  function plural(count, one, many) { return count + ' ' + (count === 1 ? one : many); }

  // What one record says, or '' for the records a player does not need to hear. `state` carries
  // the score across records, as the drops only tell their own points.
  function announcement(record, state) {
    switch (record.ev) {
    case 'game':
      state.score = Number(record.score) || 0;
      return record.resumed ? 'Game resumed. Score ' + state.score + '.' : 'New game.';
    case 'score': {
      state.score += Number(record.points) || 0;
      var lines = (Array.isArray(record.rows) ? record.rows.length : 0) +
                  (Array.isArray(record.columns) ? record.columns.length : 0);
      return 'Score ' + state.score + '.' + (lines > 0 ? ' ' + plural(lines, 'line', 'lines') + ' cleared.' : '');
    }
    case 'outofmove':
      return 'NO SPACE LEFT';
    case 'gameover':
      return 'Game over. Score ' + record.score + '. Best ' + record.best + '.';
    case 'popup':
      return record.state === 'shown' && POPUPS[record.name] ? POPUPS[record.name] : '';
    default:
      return '';
    }
  }

  var region = document.createElement('div');
  region.id = 'announcer';
  region.className = 'visually-hidden';
  region.setAttribute('role', 'status');
  region.setAttribute('aria-live', 'polite');
  region.setAttribute('aria-atomic', 'true');
  document.body.appendChild(region);

  var state = { score: 0 };
  var pending = [];
  function say(text) {
    if (!text) return;
    if (pending.length === 0) setTimeout(flush, 0);
    pending.push(text);
  }
  function flush() {
    region.textContent = pending.join(' ');
    pending = [];
  }

  function onTrace(json) {
    var record;
    try { record = typeof json === 'string' ? JSON.parse(json) : json; } catch (e) { return; }
    if (record && typeof record === 'object') say(announcement(record, state));
  }

  var Module = window.Module || (window.Module = {});
  Module.tilvaneOnTrace = onTrace;

  // ---- The service worker, registered once the menu has drawn so that its precaching never
  // competes with the game's own first fetches. Only a secure context has one (https, or
  // localhost): a phone reaching the page over plain http on the LAN plays online only.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(function (error) {
      console.warn('tilvane: no offline copy (the service worker did not register)', error);
    });
  }
  var pageFirstFrame = Module.tilvaneFirstFrame;
  Module.tilvaneFirstFrame = function () {
    var result = typeof pageFirstFrame === 'function' ? pageFirstFrame.apply(this, arguments) : undefined;
    registerWorker();
    return result;
  };

  // ---- A phone's gestures stay the game's. The page already cancels pinch, double-tap zoom, the
  // long-press menu and page scroll; here also a selection or a drag of the page's own content
  // begun by a long press, which a phone starts even where CSS says `user-select: none`.
  ['selectstart', 'dragstart', 'gesturechange'].forEach(function (type) {
    document.addEventListener(type, function (event) {
      // The note that shows a link to copy (no share sheet, no clipboard) stays selectable.
      var note = document.getElementById('note');
      if (note && note.contains(event.target)) return;
      if (event.cancelable) event.preventDefault();
    }, { capture: true, passive: false });
  });
})();
