/*
 * Answers the printing-right tests. The administrator account passes every test; otherwise every
 * requested bit must be set in the access's rights, or in all rights when no access is installed.
 */
#include "evaluation/druckrechte.h"

#include "evaluation/evaluationaccess.h"
#include "frame/breloxapp.h"
#include "frame/userlist.h"

bool IsDruckrechteAdmin() {
  tBreloxApp* app = BreloxApp();
  TUserList* users = app ? app->GetUserList() : nullptr;
  return users && users->IsAdminAccount();
}

uint32_t AktuelleDruckrechte() {
  tEvaluationAccess* access = EvaluationAccess();
  return access ? access->GetDruckrechte() : kDruckrechteDefault;
}

bool HasDruckrecht(uint32_t rights, uint32_t bits) {
  return IsDruckrechteAdmin() || (rights & bits) == bits;
}

bool HasDruckrecht(uint32_t bits) { return HasDruckrecht(AktuelleDruckrechte(), bits); }
