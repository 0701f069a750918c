// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_record_courier.h"

#include <emscripten.h>

#include <cstdlib>

#include "web_http_transport.h"

// The page calls these with the courier it was handed.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tankruschWebRecordDue(tankrusch::WebRecordCourier* courier) {
    courier->due();
}
EMSCRIPTEN_KEEPALIVE void tankruschWebRecordAnswered(tankrusch::WebRecordCourier* courier,
                                                     char* answer) {
    const std::string text = answer;
    std::free(answer);
    courier->answered(text);
}
EMSCRIPTEN_KEEPALIVE void tankruschWebRecordLeaving(tankrusch::WebRecordCourier* courier) {
    courier->leaving();
}
}

namespace tankrusch {

namespace {

// One courier per page. Module.tankruschRecords holds it and its timer; once it is gone, a
// timer or an answer still on its way finds nobody and does nothing.
// clang-format off
EM_JS(void, attachCourier, (void* courier), {
    Module.tankruschRecords = {courier : courier, timer : null};
    if (!Module.tankruschRecordsLeaving) {
        Module.tankruschRecordsLeaving = true;
        addEventListener("pagehide", () => {
            const records = Module.tankruschRecords;
            if (records && records.courier) Module._tankruschWebRecordLeaving(records.courier);
        });
    }
});
EM_JS(void, detachCourier, (), {
    const records = Module.tankruschRecords;
    if (records && records.timer !== null) clearTimeout(records.timer);
    Module.tankruschRecords = null;
});
EM_JS(void, armTimer, (void* courier, int milliseconds), {
    const records = Module.tankruschRecords;
    if (!records || records.courier !== courier) return;
    if (records.timer !== null) clearTimeout(records.timer);
    records.timer = setTimeout(() => {
        records.timer = null;
        if (Module.tankruschRecords === records) Module._tankruschWebRecordDue(courier);
    }, milliseconds);
});
// The post runs while the game goes on; its answer comes back through the courier.
EM_JS(void, startPost,
      (void* courier, const char* path, const char* header, const std::uint8_t* body,
       int bodySize, int replyLimit, int keepalive),
      {
          const records = Module.tankruschRecords;
          Module.tankruschFetchAnswer(UTF8ToString(path), UTF8ToString(header),
                                      HEAPU8.slice(body, body + bodySize), replyLimit,
                                      keepalive !== 0)
              .then((answer) => {
                  if (Module.tankruschRecords === records && records.courier === courier)
                      Module._tankruschWebRecordAnswered(courier, answer);
                  else
                      _free(answer);
              });
      });
// clang-format on

void post(WebRecordCourier* courier, const RecordDelivery& delivery, bool keepalive) {
    startPost(courier, delivery.endpoint.path.c_str(), delivery.form.header.c_str(),
              reinterpret_cast<const std::uint8_t*>(delivery.form.body.data()),
              static_cast<int>(delivery.form.body.size()), static_cast<int>(delivery.replyLimit),
              keepalive ? 1 : 0);
}

}  // namespace

WebRecordCourier::WebRecordCourier() {
    WebHttpTransport installsTheFetch;
    attachCourier(this);
}

WebRecordCourier::~WebRecordCourier() {
    detachCourier();
}

void WebRecordCourier::send(RecordDelivery delivery) {
    courier.send(std::move(delivery));
    schedule();
}

void WebRecordCourier::due() {
    std::optional<RecordDelivery> delivery = courier.takeDue();
    if (!delivery) {
        schedule();  // woken early: the page's timers may fire a little ahead
        return;
    }
    post(this, *delivery, false);
}

void WebRecordCourier::answered(const std::string& answer) {
    courier.settle(WebHttpTransport::answerOutcome(answer));
    schedule();
}

void WebRecordCourier::leaving() {
    // A post in progress ends with the page; the record goes again, the portal answers a
    // second copy that it has one already.
    if (std::optional<RecordDelivery> first = courier.first()) post(this, *first, true);
}

void WebRecordCourier::schedule() {
    if (std::optional<std::uint32_t> wait = courier.untilDue())
        armTimer(this, static_cast<int>(*wait));
}

}  // namespace tankrusch
