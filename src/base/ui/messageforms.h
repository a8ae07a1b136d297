#pragma once
// The message dialog form itself, built as the message routines build their requests (for
// callers that place or drive the form themselves).
#include <memory>

#include "base/lang/messages.h"
#include "platform/ui/messageform.h"

using tMessageForm = platform::MessageForm;
// The caller owns the form.
std::unique_ptr<tMessageForm> CreateMessageForm(const QString& msg, tMsgDlgType kind,
                                                tMsgDlgButtons buttons);
