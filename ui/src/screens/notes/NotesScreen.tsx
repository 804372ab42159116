export default function NotesScreen() {
  return <section className="screen">NotesScreen</section>;
}
