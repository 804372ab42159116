import { Plug, Unplug, Users } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { partner } from "../../ipc/commands";
import { useT } from "../../i18n";
import { describeFailure } from "../../i18n/failures";

type Link =
  | { state: "idle" }
  | { state: "requesting" }
  | { state: "connecting" }
  | { state: "connected" }
  | { state: "closed" }
  | { state: "failed"; reason: string };

/** Opens the partner socket with a fresh ticket and says plainly whether it is up. */
export function PartnerCard() {
  const { t } = useT();
  const [link, setLink] = useState<Link>({ state: "idle" });
  const socket = useRef<WebSocket | null>(null);

  useEffect(() => () => socket.current?.close(), []);

  const connect = async () => {
    setLink({ state: "requesting" });
    let url: string;
    try {
      url = (await partner.ticket()).url;
    } catch (reason) {
      return setLink({ state: "failed", reason: describeFailure(reason) });
    }
    setLink({ state: "connecting" });
    let opened = false;
    try {
      const next = new WebSocket(url);
      socket.current = next;
      next.onopen = () => {
        opened = true;
        setLink({ state: "connected" });
      };
      next.onclose = () => {
        if (socket.current !== next) return;
        socket.current = null;
        setLink(opened ? { state: "closed" } : { state: "failed", reason: t("studio.partnerSocketFailed") });
      };
    } catch (reason) {
      setLink({ state: "failed", reason: describeFailure(reason) });
    }
  };

  const disconnect = () => {
    const open = socket.current;
    socket.current = null;
    open?.close();
    setLink({ state: "idle" });
  };

  const busy = link.state === "requesting" || link.state === "connecting";
  const status =
    link.state === "requesting" ? t("studio.partnerRequesting")
    : link.state === "connecting" ? t("studio.partnerConnecting")
    : link.state === "connected" ? t("studio.partnerConnected")
    : link.state === "closed" ? t("studio.partnerClosed")
    : link.state === "failed" ? t("studio.partnerFailed", { reason: link.reason })
    : null;

  return (
    <div className="partner-card">
      <div className="partner-card__icon" aria-hidden><Users size={18} /></div>
      <div className="partner-card__text">
        <h3>{t("studio.partnerTitle")}</h3>
        <p className="muted">{t("studio.partnerHint")}</p>
        {status && (
          <p className={`partner-card__status partner-card__status--${link.state}`} role="status">{status}</p>
        )}
      </div>
      {link.state === "connected" ? (
        <button className="button" onClick={disconnect}><Unplug size={15} /> {t("studio.partnerDisconnect")}</button>
      ) : (
        <button className="button" disabled={busy} onClick={() => void connect()}><Plug size={15} /> {t("studio.partnerConnect")}</button>
      )}
    </div>
  );
}
