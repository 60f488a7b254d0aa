/* The little of libobs' obs.h that util/platform.c uses (its file-name
 * formatter reads the video settings). The service program has no video:
 * obs_get_video_info gives zeros. */
#pragma once

#include <stdbool.h>
#include <stdint.h>

enum video_format {
	VIDEO_FORMAT_NONE,
};

struct obs_video_info {
	const char *graphics_module;
	uint32_t fps_num;
	uint32_t fps_den;
	uint32_t base_width;
	uint32_t base_height;
	uint32_t output_width;
	uint32_t output_height;
	enum video_format output_format;
};

static inline const char *get_video_format_name(enum video_format format)
{
	(void)format;
	return "None";
}

bool obs_get_video_info(struct obs_video_info *ovi);
