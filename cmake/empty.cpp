// placeholder for a layout folder whose sources come with later work
