/*
 * Routes each cutscene service call through one shared table holder, so a call reaches whichever
 * table is current.
 */
#include "game/cutscene/cutscene_hooks.h"

#include "game/shell/base/hook_binding.h"

CutsceneHooks cutscene_neutral_hooks()
{
    return kest::neutral_table<CutsceneHooks>();
}

CutsceneHooks& cutscene_hooks()
{
    return kest::HookTable<CutsceneHooks>::current();
}

void cutscene_install_hooks(const CutsceneHooks* hooks)
{
    kest::HookTable<CutsceneHooks>::install(hooks);
}
