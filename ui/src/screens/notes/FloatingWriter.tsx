export default function FloatingWriter() {
  return <section className="screen">FloatingWriter</section>;
}
