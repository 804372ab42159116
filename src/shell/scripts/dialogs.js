window.alert = (message) => {
  window.__TESSAVOL__.invoke('plugin:dialog|message', { message: String(message) }).catch((error) => {
    console.error(error);
  });
};
// A refused confirmation must never read as "yes": the page gets false.
window.confirm = (message) => {
  window.__TESSAVOL__.invoke('plugin:dialog|confirm', { message: String(message) }).catch((error) => {
    console.error(error);
  });
  return false;
};
