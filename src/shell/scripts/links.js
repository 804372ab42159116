window.addEventListener('click', (event) => {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
  if (!anchor || !anchor.href) return;
  if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
  let protocol;
  try {
    protocol = new URL(anchor.href).protocol;
  } catch {
    return;
  }
  if (!['http:', 'https:', 'mailto:', 'tel:'].includes(protocol)) return;
  event.preventDefault();
  window.__TESSAVOL__.invoke('plugin:opener|open_url', { url: anchor.href }).catch((error) => {
    console.error(error);
  });
});
