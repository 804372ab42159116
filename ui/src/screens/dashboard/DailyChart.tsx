import type { DailyWords } from "../../ipc/types";
import { useT } from "../../i18n";
import { dayLabel } from "../../lib/days";

const WIDTH = 640;
const HEIGHT = 180;
const AXIS = 26;
const TOP = 18;

/** Words written per day as bars; the last bar (today) in the accent colour. */
export function DailyChart({ days }: { days: DailyWords[] }) {
  const { t, tc, language } = useT();
  const most = Math.max(1, ...days.map((d) => d.words));
  const slot = WIDTH / Math.max(1, days.length);
  const bar = Math.min(28, slot * 0.62);
  const usable = HEIGHT - AXIS - TOP;
  return (
    <svg className="chart" viewBox={`0 0 ${WIDTH} ${HEIGHT}`} role="img" aria-label={t("dashboard.chartLabel")}>
      {[0.5, 1].map((f) => (
        <line key={f} x1={0} x2={WIDTH} y1={TOP + usable * (1 - f)} y2={TOP + usable * (1 - f)} className="chart__grid" />
      ))}
      <line x1={0} x2={WIDTH} y1={TOP + usable} y2={TOP + usable} className="chart__base" />
      {days.map((d, i) => {
        const height = d.words > 0 ? Math.max(3, (d.words / most) * usable) : 0;
        const x = i * slot + (slot - bar) / 2;
        const today = i === days.length - 1;
        const label = dayLabel(d.day, language);
        return (
          <g key={d.day}>
            <title>{`${label.weekday}, ${label.date}: ${tc("common.words", d.words)}`}</title>
            <rect x={i * slot} y={TOP} width={slot} height={usable} fill="transparent" />
            {height > 0 && (
              <rect x={x} y={TOP + usable - height} width={bar} height={height} rx={4} className={today ? "chart__bar chart__bar--today" : "chart__bar"} />
            )}
            {d.words > 0 && (today || d.words === most) && (
              <text x={x + bar / 2} y={TOP + usable - height - 6} className="chart__value">{d.words}</text>
            )}
            <text x={i * slot + slot / 2} y={HEIGHT - 8} className={today ? "chart__label chart__label--today" : "chart__label"}>
              {today ? t("dashboard.today") : label.weekday.slice(0, 2)}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
