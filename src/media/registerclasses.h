#pragma once
// Registers the stored classes of the media attachments with the class registry.
void RegisterMediaClasses();
