// The baseline: the same two controls, no core; each key copies the field
// into the area, before the field changes, as the page decodes it.
'use strict';
const edit = document.getElementById('Edit1');
const memo = document.getElementById('Memo1');
edit.addEventListener('keydown', () => {
  memo.value = edit.value;
});
document.documentElement.dataset.ready = '';
