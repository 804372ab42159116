/*
 * Answers translation requests and the list of target languages. A translation is validated on the
 * calling thread, then run as a blocking job labelled "translation" through answer_blocking. The
 * job reads the application state when it runs. The language list is answered synchronously
 * without touching the database.
 */
#include "commands/translation.hpp"

#include "commands/record_bodies.hpp"
#include "services/translation.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

// Checks every argument before the job is queued, so a malformed request is answered at once.
void translation_translate(const Call& call) {
  const Args& args = call.args();
  auto text = args.text("text");
  if (!text) return call.answer(text.error());
  auto target_lang = args.opt_text("targetLang");
  if (!target_lang) return call.answer(target_lang.error());
  auto force_refresh = args.opt_boolean("forceRefresh");
  if (!force_refresh) return call.answer(force_refresh.error());
  // The lambda captures the call and the checked values by value, because it runs after this
  // function has returned. forceRefresh defaults to false when absent.
  answer_blocking(call, "translation",
                  [call, text = *text, target_lang = *target_lang,
                   force_refresh = force_refresh->value_or(false)] {
                    return json_answer(services::translate_text(*call.app().state, text,
                                                                target_lang, force_refresh));
                  });
}

Answer translation_languages(App&, const Args&) {
  return services::translation_languages_json();
}

const CommandEntry kTranslationCommands[] = {
    {"translation_translate", translation_translate},
    {"translation_languages", sync_command<translation_languages>},
};

}  // namespace

std::span<const CommandEntry> translation_commands() {
  return kTranslationCommands;
}

}  // namespace tessavol::commands
