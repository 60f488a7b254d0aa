/*
 * Reports no video settings: the struct is zeroed and false returned.
 */
#include <string.h>

#include "obs.h"

bool obs_get_video_info(struct obs_video_info *ovi)
{
	memset(ovi, 0, sizeof(*ovi));
	return false;
}
