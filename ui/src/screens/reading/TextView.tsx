/** A text file laid out for reading: one paragraph per block of lines. */
export function TextView({ body }: { body: string }) {
  const paragraphs = body.split(/\n\s*\n/).map((p) => p.trim()).filter(Boolean);
  return (
    <article className="reading__text">
      {paragraphs.map((paragraph, i) => (
        <p key={i} data-block>{paragraph}</p>
      ))}
    </article>
  );
}
