setvar f=c:\dir\file.ext
echo $f,r $f,e
