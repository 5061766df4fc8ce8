// Bulletin mode: the template copied byte for byte, each %-code replaced
// by its value and that value's column correction, then "%PA".
#pragma once

void expandBulletin();
