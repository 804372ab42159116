import { CircleAlert, LogIn, LogOut, UserRound } from "lucide-react";
import { useState, type FormEvent } from "react";
import { auth } from "../../ipc/commands";
import { useT } from "../../i18n";
import { describeFailure } from "../../i18n/failures";
import { useAccount } from "../../stores/account";
import { useSettings } from "../../stores/settings";
import { Row, Toggle } from "../settings/controls";
import { accountName, formProblem } from "./accountState";
import "./account.css";

type Busy = null | "form" | "google" | "signOut";

export default function AccountScreen() {
  const { t } = useT();
  const account = useAccount();
  const settings = useSettings((s) => s.settings);
  const updateSettings = useSettings((s) => s.update);
  const [tab, setTab] = useState<"signIn" | "signUp">("signIn");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [displayName, setDisplayName] = useState("");
  const [busy, setBusy] = useState<Busy>(null);
  const [error, setError] = useState<string | null>(null);

  const run = async (kind: Busy, step: () => Promise<void>) => {
    setBusy(kind);
    setError(null);
    try {
      await step();
    } catch (reason) {
      setError(describeFailure(reason));
      setBusy(null);
    }
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const problem = formProblem(email, password, tab === "signUp");
    if (problem) return setError(t(problem));
    void run("form", () =>
      account.signIn(() =>
        tab === "signIn" ? auth.login(email, password) : auth.register(email, password, displayName.trim() || null),
      ),
    );
  };

  const name = accountName(account);
  if (account.phase === "signedIn") {
    return (
      <section className="screen account">
        <div className="account__card">
          <div className="account__avatar" aria-hidden><UserRound size={22} /></div>
          <h1 className="account__name">{name ? t("account.signedInAs", { name }) : t("account.signedInOffline")}</h1>
          {account.user && <p className="muted account__email">{account.user.email}</p>}
          <p className="account__hint">{t("account.signedInHint")}</p>
          {settings && (
            <Row label={t("account.contributeTitle")} hint={t("account.contributeHint")}>
              <Toggle label={t("account.contributeTitle")} checked={settings.contributeVocabulary}
                onChange={(value) => void updateSettings({ contributeVocabulary: value })} />
            </Row>
          )}
          {error && <p className="form-error" role="alert"><CircleAlert size={15} /> {error}</p>}
          <div className="account__actions">
            <button className="button" disabled={busy !== null} onClick={() => void run("signOut", account.signOut)}>
              <LogOut size={15} /> {busy === "signOut" ? t("account.signingOut") : t("account.signOut")}
            </button>
          </div>
        </div>
      </section>
    );
  }

  const expired = account.phase === "expired";
  return (
    <section className="screen account">
      <div className="account__card">
        <h1>{tab === "signUp" ? t("account.signUpTitle") : expired ? t("account.expiredTitle") : t("account.signedOutTitle")}</h1>
        <p className="account__hint">{expired ? t("account.expiredHint") : t("account.signedOutHint")}</p>
        <div className="segmented segmented--two" role="tablist">
          {(["signIn", "signUp"] as const).map((value) => (
            <button key={value} role="tab" aria-selected={tab === value}
              className={`segmented__option${tab === value ? " segmented__option--on" : ""}`}
              onClick={() => { setTab(value); setError(null); }}>
              {value === "signIn" ? t("account.signIn") : t("account.tabSignUp")}
            </button>
          ))}
        </div>
        <form className="account__form" onSubmit={submit} noValidate>
          <label className="field">
            <span>{t("account.email")}</span>
            <input className="input" type="email" name="email" autoComplete="username" value={email}
              onChange={(e) => setEmail(e.target.value)} required />
          </label>
          <label className="field">
            <span>{t("account.password")}</span>
            <input className="input" type="password" name="password" value={password}
              autoComplete={tab === "signIn" ? "current-password" : "new-password"}
              onChange={(e) => setPassword(e.target.value)} required />
            {tab === "signUp" && <small className="muted">{t("account.passwordHint")}</small>}
          </label>
          {tab === "signUp" && (
            <label className="field">
              <span>{t("account.displayName")}</span>
              <input className="input" name="displayName" autoComplete="name" value={displayName}
                onChange={(e) => setDisplayName(e.target.value)} />
            </label>
          )}
          {error && <p className="form-error" role="alert"><CircleAlert size={15} /> {error}</p>}
          <button className="button button--primary account__submit" type="submit" disabled={busy !== null}>
            <LogIn size={15} />
            {busy === "form" ? (tab === "signIn" ? t("account.signingIn") : t("account.creating")) : tab === "signIn" ? t("account.signIn") : t("account.submitSignUp")}
          </button>
        </form>
        <div className="account__or"><span>{t("account.or")}</span></div>
        <button className="button account__google" disabled={busy !== null}
          onClick={() => void run("google", () => account.signIn(auth.google))}>
          {busy === "google" ? t("account.googleWaiting") : t("account.google")}
        </button>
        {expired && (
          <button className="button button--ghost account__local" disabled={busy !== null} onClick={() => void run("signOut", account.signOut)}>
            <LogOut size={15} /> {busy === "signOut" ? t("account.signingOut") : t("account.useLocal")}
          </button>
        )}
      </div>
    </section>
  );
}
