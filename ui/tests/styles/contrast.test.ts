// Every text token is read against what it stands on: WCAG contrast of 4.5:1 or more in both
// themes, computed from the theme tokens of the style sheet itself. Status labels, badges and chips
// on their own backgrounds; the texts of every screen on the surfaces.
import { readdirSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const SRC = new URL("../../src/", import.meta.url);
const sheet = (path: string) => readFileSync(new URL(path, SRC), "utf8");
const APP = sheet("styles/app.css");

type Tokens = Record<string, string>;

function block(css: string, selector: string): Tokens {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no ${selector} block`);
  const body = css.slice(css.indexOf("{", start) + 1, css.indexOf("}", start)).replace(/\/\*[\s\S]*?\*\//g, "");
  return Object.fromEntries([...body.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

const DARK = block(APP, ":root");
const THEMES: Record<string, Tokens> = { dark: DARK, light: { ...DARK, ...block(APP, ':root[data-theme="light"]') } };

type Rgba = [number, number, number, number];

function colour(tokens: Tokens, value: string): Rgba {
  if (value === "transparent") return [0, 0, 0, 0];
  const reference = /^var\(--([\w-]+)\)$/.exec(value);
  if (reference) return colour(tokens, tokens[reference[1]] ?? `missing --${reference[1]}`);
  const hex = /^#([0-9a-f]{6})$/i.exec(value);
  if (hex) return [0, 2, 4].map((i) => parseInt(hex[1].slice(i, i + 2), 16)).concat(1) as Rgba;
  const rgba = /^rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)$/.exec(value);
  if (rgba) return [Number(rgba[1]), Number(rgba[2]), Number(rgba[3]), rgba[4] === undefined ? 1 : Number(rgba[4])];
  throw new Error(`not a colour: ${value}`);
}

const over = ([r, g, b, a]: Rgba, [br, bg, bb]: Rgba): Rgba => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a), 1];

function luminance([r, g, b]: Rgba): number {
  const channel = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function ratio(a: Rgba, b: Rgba): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** A translucent background is seen over whatever surface holds the label: take the worst. */
function worstContrast(tokens: Tokens, text: string, background: string): number {
  const surfaces = ["bg", "surface", "surface-2", "surface-3"].map((name) => colour(tokens, `var(--${name})`));
  const fill = colour(tokens, background === "transparent" ? background : `var(--${background})`);
  return Math.min(...surfaces.map((surface) => ratio(over(colour(tokens, `var(--${text})`), surface), over(fill, surface))));
}

// Text token, background token.
const PAIRS: [string, string][] = [
  ["label-info", "label-info-bg"],
  ["label-good", "label-good-bg"],
  ["label-warn", "label-warn-bg"],
  ["label-danger", "label-danger-bg"],
  ["count-badge", "count-badge-bg"],
  ["text-soft", "surface-3"],
  ["text-soft", "transparent"],
];

// Text token, background token: "transparent" stands for each surface in turn.
const TEXTS: [string, string][] = [
  ["text", "transparent"],
  ["muted", "transparent"],
  // Links, success and the answer that was right.
  ["accent-strong", "transparent"],
  ["accent-strong", "accent-soft"],
  // Errors, wrong answers and destructive buttons.
  ["danger", "transparent"],
  ["danger", "danger-soft"],
  // Hints and warnings.
  ["warn", "transparent"],
  // Primary and destructive buttons, also under the pointer.
  ["on-accent", "accent"],
  ["on-accent", "accent-strong"],
  ["on-danger", "danger"],
  ["on-danger", "danger-strong"],
  // The selected status of a word.
  ["label-info", "surface-3"],
  ["label-good", "surface-3"],
  ["label-danger", "surface-3"],
  ["label-warn", "surface-3"],
];

describe("texts on the surfaces", () => {
  it.each(Object.keys(THEMES).flatMap((theme) => TEXTS.map(([text, background]) => ({ theme, text, background }))))(
    "--$text on --$background reads at 4.5:1 or more in the $theme theme",
    ({ theme, text, background }) => {
      expect(worstContrast(THEMES[theme], text, background)).toBeGreaterThanOrEqual(4.5);
    },
  );
});

describe("status labels, badges and chips", () => {
  it.each(Object.keys(THEMES).flatMap((theme) => PAIRS.map(([text, background]) => ({ theme, text, background }))))(
    "--$text on --$background reads at 4.5:1 or more in the $theme theme",
    ({ theme, text, background }) => {
      expect(worstContrast(THEMES[theme], text, background)).toBeGreaterThanOrEqual(4.5);
    },
  );

  it("take their colours only from those pairs", () => {
    const files = ["styles/app.css", ...readdirSync(new URL("screens/", SRC), { recursive: true, encoding: "utf8" })
      .filter((name) => name.endsWith(".css")).map((name) => `screens/${name}`)];
    const labels = /status-pill--|badge\b|(^|[\s,])\.chip--on|\.cefr\b|assessment__level|sense__number/;
    let checked = 0;
    for (const file of files) {
      for (const [, selector, body] of sheet(file).matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
        const text = /(?:^|;)\s*color:\s*([^;]+)/.exec(body)?.[1].trim();
        if (!labels.test(selector) || !text) continue;
        const background = /(?:^|;)\s*background:\s*([^;]+)/.exec(body)?.[1].trim() ?? "(none)";
        const pair = [text, background].map((value) => /^var\(--([\w-]+)\)$/.exec(value)?.[1] ?? value);
        expect(PAIRS, `${file}: ${selector.trim()}`).toContainEqual(pair);
        checked++;
      }
    }
    expect(checked).toBeGreaterThanOrEqual(10);
  });
});
