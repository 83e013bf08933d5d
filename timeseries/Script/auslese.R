# Evaluation script started by the timeline after it has stored the
# evaluation rows of a series (ST_15000). It records how it was started and
# ends with 0; the evaluation itself is left to the institute's own script.
args <- commandArgs(trailingOnly = TRUE)
script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
line <- paste(format(Sys.time(), "%d.%m.%Y %H:%M:%S"), paste(args, collapse = " "))
cat("auslese.R", args, "\n")
log <- file.path(dirname(dirname(normalizePath(script))), "Temporary", "auslese.log")
try(
  {
    dir.create(dirname(log), showWarnings = FALSE)
    cat(line, "\n", file = log, append = TRUE, sep = "")
  },
  silent = TRUE
)
quit(save = "no", status = 0)
