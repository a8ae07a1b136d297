#pragma once
// The message presenter of the child programs the tests start: answers every box with its default
// answer and prints it on a line of its own, "message: <text>" (line breaks as blanks), which
// testsupport::messageLines reads back.
#include <cstdio>

#include "platform/messagepresenter.h"

namespace testsupport {

class PrintingPresenter : public platform::ScriptedPresenter {
 public:
  PrintingPresenter() {
    onPresent = [](const platform::MessageRequest& r) {
      std::printf("message: %s\n", r.text.toUtf8().replace('\r', ' ').replace('\n', ' ').constData());
      std::fflush(stdout);
    };
  }
};

}  // namespace testsupport
