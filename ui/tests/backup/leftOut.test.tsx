// @vitest-environment happy-dom
// Before exporting, the learner reads everything a backup does not carry: after a restore on
// another computer none of it is there.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import type { Settings } from "../../src/ipc/types";

window.__TESSAVOL__ = { invoke: async () => null, listen: () => () => undefined };
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const { useSettings } = await import("../../src/stores/settings");
const { default: BackupScreen } = await import("../../src/screens/backup/BackupScreen");

describe("the backup screen", () => {
  it.each([
    {
      language: "en" as const,
      lead: "A backup leaves out:",
      items: [
        "speaking sessions", "what the AI teacher has learned about you", "look-up history",
        "writing statistics: the words written each day", "saved dictionary answers and translations", "meanings learned from look-ups",
        "your AI key",
      ],
    },
    {
      language: "uz" as const,
      lead: "Zaxiraga kirmaydi:",
      items: [
        "gapirish mashgʻulotlari", "AI oʻqituvchi siz haqingizda bilib olgan narsalar", "qidiruv tarixi",
        "yozish statistikasi: har kuni yozilgan soʻzlar", "saqlangan lugʻat javoblari va tarjimalar", "qidiruvlardan oʻrganilgan maʼnolar",
        "AI kalitingiz",
      ],
    },
  ])("names everything a backup leaves out, in $language", async ({ language, lead, items }) => {
    useSettings.setState({ settings: { uiLanguage: language } as Settings });
    const page = document.createElement("div");
    const root = createRoot(page);
    await act(async () => root.render(<BackupScreen />));
    const list = page.querySelector(".backup-left-out")!;
    expect(list.previousElementSibling?.textContent).toBe(lead);
    expect([...list.querySelectorAll("li")].map((item) => item.textContent)).toEqual(items);
    act(() => root.unmount());
  });
});
