#pragma once
// Registers the 31 stored classes of the form-definition engine (form classes, types and
// versions, field attributes, screen masks and tables, print layouts), older layouts
// included, in one fixed order. A second call while the registry still holds them changes
// nothing; an id that another unit registered already raises ERegisterClass.
void RegisterFormularClasses();
