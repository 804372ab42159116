export default function SettingsScreen() {
  return <section className="screen">SettingsScreen</section>;
}
