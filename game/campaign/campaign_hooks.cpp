/*
 * Gives the campaign one shared table of calls into other subsystems; the template in
 * hook_binding.h holds it, and these three functions wrap that template for CampaignHooks, so
 * callers need no template code.
 */
#include "game/campaign/campaign_hooks.h"

#include "game/shell/base/hook_binding.h"

CampaignHooks campaign_neutral_hooks()
{
    return kest::neutral_table<CampaignHooks>();
}

CampaignHooks& campaign_hooks()
{
    return kest::HookTable<CampaignHooks>::current();
}

void campaign_install_hooks(const CampaignHooks* hooks)
{
    // The pointer goes on unchecked, null included, since null is the documented way back to
    // neutral slots.
    kest::HookTable<CampaignHooks>::install(hooks);
}
