export default function ReadingScreen() {
  return <section className="screen">ReadingScreen</section>;
}
