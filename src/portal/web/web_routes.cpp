#include "portal/web/web_routes.h"

namespace tankrusch::portal {

void registerWebRoutes(httplib::Server&, Services&) {
    // The pages are added here; until then the portal answers only the game.
}

}  // namespace tankrusch::portal
