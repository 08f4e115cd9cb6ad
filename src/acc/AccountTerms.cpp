// The terms of use shown from the account creator: a title, the agreement, nine clauses.
#include <array>

#include "acc/AccountCreator.h"
#include "cmp/itf/TextZone.h"

namespace {

constexpr const char* kTitle = "Kelvo - Terms and Conditions of Use";

constexpr const char* kAgreement =
    "By creating an account or using Kelvo in any way you agree to be bound by these terms and "
    "conditions and by the laws that apply to you. If you do not agree with any of them, you may "
    "not create an account and may not use the service.";

constexpr std::array<const char*, 9> kClauses = {
    "1) You alone answer for everything you store with the service or send through it, and for "
    "making sure that you have the right to do so.",
    "2) The service is offered as it is. Kelvo is not liable for faults in the software, for lost "
    "or damaged data, or for any interruption of the service, whatever its cause.",
    "3) Kelvo may change its prices at any time, and may end the service altogether after giving "
    "notice on its website.",
    "4) When your credit is used up, the content that depends on it may be blocked until new "
    "credit is added.",
    "5) An account used for any illegal activity will be closed without notice, and its content "
    "removed.",
    "6) Kelvo claims no ownership of your data and uses it for nothing but running the service "
    "for you.",
    "7) Credit lost through a fault in the software is not guaranteed to be refunded.",
    "8) Credit left over when you stop using the service, or when your account is closed, is not "
    "refunded.",
    "9) Kelvo keeps all data on the servers of its hosting provider.",
};

constexpr int kCentred = 1;

}  // namespace

void AccountCreator::SetTerms(TextZone& zone) {
  const plat::Value runs = plat::Value::NewList();
  TextZone::AddText(runs, kTitle, 1, true, false, kCentred, true);
  TextZone::AddBreak(runs);
  TextZone::AddBreak(runs);
  TextZone::AddText(runs, kAgreement, 1, false, true);
  TextZone::AddBreak(runs);
  TextZone::AddBreak(runs);
  for (size_t i = 0; i < kClauses.size(); ++i) {
    if (i > 0) TextZone::AddBreak(runs);
    TextZone::AddText(runs, kClauses[i]);
  }
  zone.SetTextData(runs);
}
