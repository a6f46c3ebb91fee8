#pragma once
// "updatedisplaysettings": the streamed monitor, the screen size or the number of monitors
// changed. Sent only while the link is connected; a frame for a closed link would be dropped
// anyway, and is not even built. Main thread.

class ServerHub;

void UpdateDisplaySettings(ServerHub& hub);
