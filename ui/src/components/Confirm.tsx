import { useEffect, useRef, type ReactNode } from "react";
import { t } from "../i18n";
import "./confirm.css";

/** Asks in the page itself (the native confirmation dialog is not granted). The focus starts on
 *  Cancel, so Enter or Escape keeps things; only a deliberate choice of the other button goes on. */
export function Confirm({
  message, confirmLabel, cancelLabel = t("common.cancel"), onConfirm, onCancel, className = "",
}: { message: ReactNode; confirmLabel: string; cancelLabel?: string; onConfirm: () => void; onCancel: () => void; className?: string }) {
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  return (
    <div
      className={`confirm ${className}`}
      role="alertdialog"
      aria-label={typeof message === "string" ? message : confirmLabel}
      onKeyDown={(e) => {
        if (e.key === "Escape") {
          e.stopPropagation();
          onCancel();
        }
      }}
    >
      <p className="confirm__message">{message}</p>
      <div className="confirm__actions">
        <button ref={keep} type="button" className="button button--small" onClick={onCancel}>{cancelLabel}</button>
        <button type="button" className="button button--small button--danger-solid" onClick={onConfirm}>{confirmLabel}</button>
      </div>
    </div>
  );
}
