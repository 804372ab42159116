import { CircleAlert, UserRound } from "lucide-react";
import { useTexts } from "../../lib/texts";
import { useAccount } from "../../stores/account";
import { useNav } from "../../stores/nav";
import { accountName } from "./accountState";
import { ACCOUNT_TEXTS } from "./texts";
import "./accountButton.css";

/** The title bar's account corner: who is signed in, or the way to sign in. */
export function AccountButton() {
  const t = useTexts(ACCOUNT_TEXTS);
  const account = useAccount();
  const go = useNav((s) => s.go);
  if (account.phase === "checking") return null;
  const expired = account.phase === "expired";
  const label = expired ? t("expiredButton") : account.phase === "signedIn" ? accountName(account) ?? t("accountTitle") : t("signInButton");
  return (
    <button className={`titlebar__account${expired ? " titlebar__account--warning" : ""}`} onClick={() => go("account")}
      title={t("accountTitle")} data-phase={account.phase}>
      {expired ? <CircleAlert size={14} /> : <UserRound size={14} />}
      <span>{label}</span>
    </button>
  );
}
