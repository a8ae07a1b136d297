/*
 * Builds a message dialog form from the message routines' own request; the caller owns it.
 */
#include "base/ui/messageforms.h"

std::unique_ptr<tMessageForm> CreateMessageForm(const QString& msg, tMsgDlgType kind,
                                                tMsgDlgButtons buttons) {
  return std::make_unique<tMessageForm>(BuildMessageRequest(msg, kind, buttons));
}
