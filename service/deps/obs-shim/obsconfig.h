/* Build settings libobs' util sources read; the service program uses no Qt. */
#pragma once

#define OBS_VERSION "29.0.2"
#define OBS_QT_VERSION 0
