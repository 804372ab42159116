export default function DashboardScreen() {
  return <section className="screen">DashboardScreen</section>;
}
