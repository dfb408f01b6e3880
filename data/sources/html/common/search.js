// The book search page's script. The program publishes its dispatch object
// through a web channel as window.tolivaExternal, asynchronously: calls made
// before it is there wait in a queue.
(function () {
  "use strict";

  var waiting = [];

  function withExternal(call) {
    if (window.tolivaExternal) {
      call(window.tolivaExternal);
    } else {
      waiting.push(call);
    }
  }

  window.tolivaChannelReady = function () {
    var calls = waiting;
    waiting = [];
    for (var i = 0; i < calls.length; ++i) calls[i](window.tolivaExternal);
  };

  function scopeBox() { return document.getElementById("sScope"); }
  function stateText() { return document.getElementById("pageState"); }

  // The program starts a search (Enter, or the button).
  window.startSearch = function () {
    withExternal(function (ext) { ext.TolivaEXTCMD(1); });
  };

  // The scope chosen: the program keeps it and the state line it shows.
  window.scopeChanged = function () {
    var box = scopeBox();
    if (!box) return;
    var option = box.options[box.selectedIndex];
    var state = option ? option.getAttribute("data-state") : "";
    var line = stateText();
    if (line) line.textContent = state;
    withExternal(function (ext) {
      ext.TolivaEXTCMDFormVal(parseInt(box.value, 10) || 0);
      ext.TolivaEXTCMDFormString(state);
    });
  };

  // A result's title: open its page in the side panel.
  window.srLinkBtnClik = function (index) {
    var links = document.querySelectorAll(".SRL a");
    for (var i = 0; i < links.length; ++i) {
      if (String(links[i].getAttribute("value")) === String(index)) links[i].className = "visited";
    }
    withExternal(function (ext) { ext.TolivaEXTCMDOpenLink(index); });
  };

  // The encyclopedia (2) and the web search (3).
  window.linkWikiClik = function (code) {
    withExternal(function (ext) { ext.TolivaEXTCMD(code); });
  };

  // Called by the program: 1 a search has started.
  window.TolivaCall = function (code) {
    if (code === 1) document.body.className = "busy";
  };

  // The scope box shows the scope the state line names (the first one when
  // none does); the words box gets the focus with its text selected.
  function restore() {
    var box = scopeBox();
    var line = stateText();
    if (box && line) {
      var state = line.textContent;
      box.selectedIndex = 0;
      for (var i = 0; i < box.options.length; ++i) {
        if (box.options[i].getAttribute("data-state") === state) {
          box.selectedIndex = i;
          break;
        }
      }
    }
    var words = document.getElementById("sTarget");
    if (words) {
      words.focus();
      words.select();
    }
  }

  document.addEventListener("DOMContentLoaded", restore);
})();
