#pragma once
// Registers the stored classes of the form-definition tree: 26000-26003, 26004, 26014,
// 26020, 26038-26040 and 26070.
void RegisterFormularClasses();
