// The sample bank page's side of the secure keyboard. A password field asks
// the app for the keyboard by starting a navigation to the keyboard request
// URL, which the app recognises and keeps from loading; the keyboard answers
// by calling TOVAK.qelKeyboard.successCallback(id, result) after every
// change. Texts from the keyboard are shown as text only, never as markup.
(function () {
  'use strict';

  var TOVAK = (window.TOVAK = window.TOVAK || {});
  var keyboard = (TOVAK.qelKeyboard = TOVAK.qelKeyboard || {});

  // Where keyboard requests go: the app hands requests for this address to
  // the keyboard. The bank's host name is made up.
  keyboard.requestUrl = 'https://bank.test/tovak/keyboard';
  // The page's client number (made up); the keyboard puts its last five
  // characters into what it encrypts.
  keyboard.clientNo = '8301527469';
  // Every callback, oldest first: {id, text, isFinished, length, isChanged},
  // or {id, malformed} for a result text of another form.
  keyboard.calls = [];

  var RESULT = new RegExp(
    '^<text>([\\s\\S]*)</text><isFinished>(YES|NO)</isFinished>' +
      '<length>(\\d+)</length><isChanged>(YES|NO)</isChanged>$'
  );

  function rowOf(id) {
    var field = document.getElementById(id);
    return field && field.closest('.field');
  }

  function setText(row, selector, text) {
    row.querySelector(selector).textContent = text;
  }

  // Asks for the field's keyboard: its kind and length, where the field sits
  // in the visible part of the page and how far the page is scrolled.
  keyboard.request = function (field) {
    var items = [
      ['clientno', keyboard.clientNo],
      ['id', field.id],
      ['password', 'true'],
      ['keyboard', field.getAttribute('data-keyboard')],
      ['length', field.getAttribute('data-length')],
      ['pointy', String(Math.round(field.getBoundingClientRect().top))],
      ['scrolltop', String(Math.round(window.scrollY))]
    ];
    var query = items
      .map(function (item) {
        return encodeURIComponent(item[0]) + '=' + encodeURIComponent(item[1]);
      })
      .join('&');
    var row = field.closest('.field');
    document.querySelectorAll('.field.asking').forEach(function (r) {
      r.classList.remove('asking');
    });
    row.classList.add('asking');
    row.classList.remove('finished');
    field.value = '';
    setText(row, '.length', '0');
    setText(row, '.finished', 'NO');
    setText(row, '.cipher', 'none yet');
    window.location.href = keyboard.requestUrl + '?' + query;
  };

  keyboard.successCallback = function (id, result) {
    id = String(id);
    var match = RESULT.exec(String(result));
    var call = match
      ? {
          id: id,
          text: match[1],
          isFinished: match[2],
          length: Number(match[3]),
          isChanged: match[4]
        }
      : { id: id, malformed: String(result) };
    keyboard.calls.push(call);
    showCall(call);
    var row = rowOf(id);
    if (!row || !match) return;
    row.querySelector('input').value = new Array(call.length + 1).join('*');
    setText(row, '.length', String(call.length));
    setText(row, '.finished', call.isFinished);
    setText(row, '.cipher', call.text === '' ? '(empty: encryption failed)' : call.text);
    row.classList.toggle('finished', call.isFinished === 'YES');
    if (call.isFinished === 'YES') row.classList.remove('asking');
  };

  function span(className, text) {
    var s = document.createElement('span');
    s.className = className;
    s.textContent = text;
    return s;
  }

  function showCall(call) {
    var item = document.createElement('li');
    item.appendChild(span('call-id', call.id));
    if (call.malformed !== undefined) {
      item.className = 'malformed';
      item.appendChild(document.createTextNode(' malformed: '));
      item.appendChild(span('call-malformed', call.malformed));
    } else {
      item.appendChild(document.createTextNode(' finished '));
      item.appendChild(span('call-finished', call.isFinished));
      item.appendChild(document.createTextNode(' length '));
      item.appendChild(span('call-length', String(call.length)));
      item.appendChild(document.createTextNode(' changed '));
      item.appendChild(span('call-changed', call.isChanged));
      item.appendChild(document.createTextNode(' '));
      item.appendChild(span('call-text', call.text));
    }
    document.getElementById('callbacks').appendChild(item);
  }

  document.addEventListener('DOMContentLoaded', function () {
    document.querySelectorAll('input[data-keyboard]').forEach(function (field) {
      field.addEventListener('click', function () {
        keyboard.request(field);
      });
    });
  });
})();
