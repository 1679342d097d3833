/* Resource IDs shared by kestrova.rc and the program. */
#ifndef KESTROVA_RESOURCE_H
#define KESTROVA_RESOURCE_H

/* Application icon; the lowest icon ID, so Explorer shows it for the exe. */
#define IDI_KESTROVA        1

/* 16x16 pictures for the window tree's image list, in image-list order.
   Magenta (255,0,255) is their transparent colour. */
#define IDB_ARROW           101
#define IDB_FOLDER_CLOSED   102
#define IDB_FOLDER_OPEN     103

#endif
