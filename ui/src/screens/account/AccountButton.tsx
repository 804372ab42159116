import { CircleAlert, UserRound } from "lucide-react";
import { useT } from "../../i18n";
import { useAccount } from "../../stores/account";
import { useNav } from "../../stores/nav";
import { accountName } from "./accountState";
import "./accountButton.css";

/** The title bar's account corner: who is signed in, or the way to sign in. */
export function AccountButton() {
  const { t } = useT();
  const account = useAccount();
  const go = useNav((s) => s.go);
  if (account.phase === "checking") return null;
  const expired = account.phase === "expired";
  const label = expired ? t("account.expiredButton") : account.phase === "signedIn" ? accountName(account) ?? t("account.title") : t("account.signIn");
  return (
    <button className={`titlebar__account${expired ? " titlebar__account--warning" : ""}`} onClick={() => go("account")}
      title={t("account.title")} data-phase={account.phase}>
      {expired ? <CircleAlert size={14} /> : <UserRound size={14} />}
      <span>{label}</span>
    </button>
  );
}
