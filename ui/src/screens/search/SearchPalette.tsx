export default function SearchPalette() {
  return <section className="screen">SearchPalette</section>;
}
