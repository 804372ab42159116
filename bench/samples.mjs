// Reading the timings a benchmark collected in the page.

// The samples sorted, or the page's error thrown.
export function sortedSamples(samples) {
  if (!Array.isArray(samples)) throw new Error(`page: ${samples.error}`);
  return [...samples].sort((a, b) => a - b);
}

export function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
