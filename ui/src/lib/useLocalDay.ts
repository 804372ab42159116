import { useEffect, useState } from "react";
import { localDay } from "./days";

/** A computer that slept keeps its timers waiting for as long as it slept, so the day is read
 *  again at least this often, not only at the next midnight. */
const LONGEST_WAIT_MS = 60_000;

/** Today's local day ("YYYY-MM-DD"), for a screen that stays open across midnight: the component
 *  renders again when the day changes. */
export function useLocalDay(): string {
  const [day, setDay] = useState(() => localDay());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const wait = () => {
      const now = new Date();
      const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1).getTime();
      timer = setTimeout(() => {
        setDay(localDay());
        wait();
      }, Math.min(midnight - now.getTime(), LONGEST_WAIT_MS));
    };
    wait();
    return () => clearTimeout(timer);
  }, []);
  return day;
}
